// The file list's rules that need no window: detail texts, the attribute
// filter, the directory list and the order of rows.

#include "filelist/core/AttributeFilter.h"
#include "filelist/core/FileDetails.h"
#include "filelist/core/FileListTypes.h"
#include "filelist/model/RowSortKeys.h"
#include "filelist/model/Sorting.h"
#include "filelist/core/TPatternList.h"
#include "filelist/model/ListItemModel.h"

#include <QRandomGenerator>
#include <QtTest>

#include <algorithm>
#include <ctime>
#include <limits>
#include <optional>
#include <vector>

namespace {

// Sets TZ for the lifetime of the guard and puts the old value back.
class TimeZoneGuard
{
public:
    // Records whether TZ was set at all, and not just its value, before overwriting it, so that
    // the destructor can bring back exactly the earlier state; tzset() makes the C library's
    // local-time functions read the new TZ now and not keep the zone they loaded before.
    explicit TimeZoneGuard(const char *zone)
        : m_hadZone(qEnvironmentVariableIsSet("TZ"))
        , m_oldZone(qgetenv("TZ"))
    {
        qputenv("TZ", zone);
        tzset();
    }
    // Runs in reverse order of construction, so when several guards are nested the outermost one's
    // saved zone is the one left in place at the end.
    ~TimeZoneGuard()
    {
        // An unset TZ is put back by unsetting, not by setting it to the saved bytes, so a run
        // that started without TZ ends without it.
        if (m_hadZone)
            qputenv("TZ", m_oldZone);
        else
            qunsetenv("TZ");
        // Without this second tzset() the library would keep using the zone the guard set, even
        // after TZ is restored.
        tzset();
    }

private:
    // True when TZ existed at construction; decides between restoring and unsetting.
    bool m_hadZone;
    // The value TZ had at construction; only used when m_hadZone is true.
    QByteArray m_oldZone;
};

// Converts a UTC calendar time to whole seconds since the epoch with zero nanoseconds and the flag
// set, which the formatting rows show marks a real time, the epoch included, unlike a default
// FileTime{}; e.g. (1970, 1, 1, 0, 1, 0) gives 60.
platform::FileTime utcTime(int year, int month, int day, int hour, int minute, int second)
{
    const QDateTime utc(QDate(year, month, day), QTime(hour, minute, second), Qt::UTC);
    return platform::FileTime{utc.toSecsSinceEpoch(), 0, true};
}

// The column table the rules are checked with: a file list's, with the
// columns that showDefaultColumns() gives (or a test its own).
TColumnTable Columns;
// Shared by every test function and changed by several; init() puts the shown columns back before
// each one, but captions and widths changed by a test stay changed.
auto &ColumnDefs = Columns.ColumnDefs;

// Rows written as "caption|sub-item 0|sub-item 1|..."; sub-item 0 is the size
// text, empty for folders. As the file list does, each row also keeps the
// values it sorts by: the size its text shows, and the Modified time of a
// text in ISO form ("2021-01-01") at the Modified column.
void addRows(platform::ListItemModel &model, const QStringList &rows)
{
    // Each row string becomes one item, added in order, so the model's starting order is the order
    // of the list, which the stable-order rows depend on.
    for (const QString &row : rows) {
        // "Zeta|" splits into {"Zeta", ""}: a caption and one empty sub-item, the folder form,
        // while "bare" gives only the caption and no sub-items.
        const QStringList parts = row.split(QLatin1Char('|'));
        TListItem *item = model.add();
        item->setCaption(parts.first());
        for (qsizetype i = 1; i < parts.size(); ++i)
            item->appendSubItem(parts.at(i));
        // toLongLong gives 0 for empty or non-numeric text, so folders get size 0; "        10"
        // trims to "10" and gives 10.
        if (parts.size() > 1)
            item->setSortValue(svSize, parts.at(1).trimmed().toLongLong());
        // parts index 0 is the caption, so a column's ListIndex is also its index in parts; with
        // the default columns Modified is 3, the date in "a|1|T|2021-01-01".
        const int modified = ColumnDefs[fiModified].ListIndex;
        // A ListIndex of -1 (hidden) or 0 (the caption column) holds no date, and rows with fewer
        // parts have none either.
        if (modified >= 1 && modified < parts.size()) {
            const QDateTime time = QDateTime::fromString(parts.at(modified), Qt::ISODate);
            // Empty or malformed dates leave svModified unset, so such rows sort with whatever the
            // item holds by default.
            if (time.isValid())
                item->setSortValue(svModified, FileTimeSortValue({time.toSecsSinceEpoch(), 0, true}));
        }
    }
}

// Reads captions in current row order, which is how each sort result is compared with the expected
// list.
QStringList captions(const platform::ListItemModel &model)
{
    QStringList result;
    for (int row = 0; row < model.count(); ++row)
        result.append(model.at(row)->caption());
    return result;
}

// The column positions that the details view has with the columns Name,
// Size, Type and Modified shown.
void showDefaultColumns()
{
    // Hides every column first, so a position another test gave (columnDefaults sets Path to 7,
    // keyedSortEqualsCompareItems shows all) does not survive.
    for (TColumnDef &def : ColumnDefs)
        def.ListIndex = -1;
    ColumnDefs[fiName].ListIndex = 0;
    ColumnDefs[fiSize].ListIndex = 1;
    ColumnDefs[fiType].ListIndex = 2;
    ColumnDefs[fiModified].ListIndex = 3;
}

} // namespace

// Lets QTest data columns and QFETCH carry platform::FileTime, which they store in a QVariant.
Q_DECLARE_METATYPE(platform::FileTime)

class tst_Rules : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test calls init() before every test function and every data row, so each starts with the
    // four default columns and ascending order.
    void init();

    void columnDefaults();

    // Each _data slot fills a table whose rows Qt Test feeds, one at a time, to the slot of the
    // same name without the suffix.
    void formatFileSize_data();
    void formatFileSize();
    void formatAttributes_data();
    void formatAttributes();
    void formatFileTime_data();
    void formatFileTime();
    void formatFileTimeZero();
    void formatFileTimeUsesOffsetOfItsDate_data();
    void formatFileTimeUsesOffsetOfItsDate();
    void formatFileTimeOffsetWithSeconds();
    void formatFileTimeInRuns_data();
    void formatFileTimeInRuns();
    void dosExtension_data();
    void dosExtension();

    void matchAttributes_data();
    void matchAttributes();

    void parseDirectories_data();
    void parseDirectories();
    void patternListAddRefusesExactDuplicate();

    void compareTexts_data();
    void compareTexts();
    void sortRows_data();
    void sortRows();
    void sortsSizesAndTimesByValue_data();
    void sortsSizesAndTimesByValue();
    void compareNaturalNames_data();
    void compareNaturalNames();
    void keyedSortEqualsCompareItems_data();
    void keyedSortEqualsCompareItems();
    void sortInStepsEqualsStableSort_data();
    void sortInStepsEqualsStableSort();
};

// Only positions and sort direction are reset; captions, widths and alignments come from whatever
// last set them.
void tst_Rules::init()
{
    showDefaultColumns();
    Columns.SortDescending = false;
}

// Changes a caption and a position, then rebuilds the defaults, to show InitColumnDefs restores
// captions, widths and alignment but keeps positions.
void tst_Rules::columnDefaults()
{
    ColumnDefs[fiType].Caption = "Tipo";
    ColumnDefs[fiPath].ListIndex = 7;
    // After this, Caption of fiType must read "Type" again despite the "Tipo" set above.
    Columns.InitColumnDefs();

    const QStringList expectedCaptions{"Name",       "Size",     "Type",    "Modified", "Created",
                                       "Last Access", "Attributes", "Dos Name", "Dos Ext", "Path"};
    const QList<int> expectedWidths{150, 60, 130, 100, 100, 85, 60, 130, 60, 200};
    // The expected lists are indexed by the enum value, so they follow the enum order from fiName
    // to fiPath, ten entries.
    for (int info = fiName; info <= fiPath; ++info) {
        QCOMPARE(ColumnDefs[info].Caption, expectedCaptions.at(info));
        QCOMPARE(ColumnDefs[info].Width, expectedWidths.at(info));
        // Only Size is right-aligned; every column is vertically centred.
        const Qt::Alignment horizontal = info == fiSize ? Qt::AlignRight : Qt::AlignLeft;
        QCOMPARE(ColumnDefs[info].Alignment, horizontal | Qt::AlignVCenter);
    }
    // The positions belong to the last column build, not to the defaults.
    QCOMPARE(ColumnDefs[fiPath].ListIndex, 7);
}

// Sizes are right-aligned to ten characters with spaces, longer numbers are not cut, and a row
// whose attributes mark a directory gets no text whatever its size.
void tst_Rules::formatFileSize_data()
{
    QTest::addColumn<quint64>("size");
    QTest::addColumn<quint32>("attributes");
    QTest::addColumn<QString>("text");

    // "0" padded to width ten is nine spaces and the digit.
    QTest::newRow("zero") << quint64(0) << quint32(0x20) << "         0";
    QTest::newRow("999") << quint64(999) << quint32(0x20) << "       999";
    QTest::newRow("ten digits") << quint64(1234567890) << quint32(0x20) << "1234567890";
    QTest::newRow("eleven digits uncut") << quint64(12345678901) << quint32(0x20) << "12345678901";
    // 4294967297 needs more than 32 bits, so a size kept in 32 bits anywhere on the way would show
    // as 1.
    QTest::newRow("over 4 GiB") << quint64(4294967296) + 1 << quint32(0x20) << "4294967297";
    // The largest quint64, 20 digits, still printed whole.
    QTest::newRow("largest size") << quint64(18446744073709551615ULL) << quint32(0) << "18446744073709551615";
    // A folder's size of 4096 is not shown: its attributes alone decide that the text is empty.
    QTest::newRow("directory") << quint64(4096) << quint32(0x10) << "";
    // Other bits set beside the directory one do not bring the size back.
    QTest::newRow("read-only directory") << quint64(0) << quint32(0x11) << "";
}

void tst_Rules::formatFileSize()
{
    QFETCH(quint64, size);
    QFETCH(quint32, attributes);
    QFETCH(QString, text);

    QCOMPARE(FormatFileSize(size, attributes), text);
}

// Letters come out in a fixed order, D A R S H T, and bits that have no letter add nothing.
void tst_Rules::formatAttributes_data()
{
    QTest::addColumn<quint32>("attributes");
    QTest::addColumn<QString>("text");

    // 0x23 gives "ARH": A before R before H, the letter order and not the order of the bits.
    QTest::newRow("read-only hidden archived") << quint32(0x23) << "ARH";
    QTest::newRow("read-only directory") << quint32(0x11) << "DR";
    QTest::newRow("none") << quint32(0) << "";
    // Bits outside the six lettered ones give an empty text, not placeholders.
    QTest::newRow("only bits without letters") << quint32(0x80 | 0x400) << "";
    QTest::newRow("all six") << quint32(0x137) << "DARSHT";
    QTest::newRow("system temporary") << quint32(0x104) << "ST";
}

void tst_Rules::formatAttributes()
{
    QFETCH(quint32, attributes);
    QFETCH(QString, text);

    QCOMPARE(FormatAttributes(attributes), text);
}

// Formatting drops seconds and rounds toward the earlier minute, also before 1970, with two spaces
// between date and time.
void tst_Rules::formatFileTime_data()
{
    QTest::addColumn<platform::FileTime>("time");
    QTest::addColumn<QString>("text");

    // The C locale's short formats, "d MMM yyyy" and "HH:mm" (its "HH:mm:ss"
    // without the seconds), in UTC.
    QTest::newRow("known instant") << utcTime(2021, 3, 4, 5, 6, 7) << "4 Mar 2021  05:06";
    // 05:06:59 still shows 05:06: seconds are cut, not rounded.
    QTest::newRow("last second of a minute") << utcTime(2021, 3, 4, 5, 6, 59) << "4 Mar 2021  05:06";
    QTest::newRow("next minute") << utcTime(2021, 3, 4, 5, 7, 0) << "4 Mar 2021  05:07";
    QTest::newRow("epoch is a time, not the zero time") << platform::FileTime{0, 0, true} << "1 Jan 1970  00:00";
    // -30 s is 23:59:30 on 31 Dec 1969, so the minute is taken toward the past; cutting toward
    // zero would show 1 Jan 1970 00:00.
    QTest::newRow("before the epoch") << platform::FileTime{-30, 0, true} << "31 Dec 1969  23:59";
    QTest::newRow("a minute before the epoch") << platform::FileTime{-60, 0, true} << "31 Dec 1969  23:59";
    // -61 s is 23:58:59, one minute earlier than the -60 row.
    QTest::newRow("just over a minute before") << platform::FileTime{-61, 0, true} << "31 Dec 1969  23:58";
    // 59 s plus 999999999 ns is still inside the first minute.
    QTest::newRow("nanoseconds do not count") << platform::FileTime{59, 999999999, true} << "1 Jan 1970  00:00";
}

// The expected texts depend on both locale and zone, so the rows are skipped rather than failed
// when either differs.
void tst_Rules::formatFileTime()
{
    if (QLocale::system().name() != QLatin1String("C"))
        QSKIP("expects the C locale (LC_ALL=C.UTF-8, as CTest runs it)");
    if (qgetenv("TZ") != "UTC")
        QSKIP("expects TZ=UTC, as CTest runs it");
    QFETCH(platform::FileTime, time);
    QFETCH(QString, text);

    // Calling twice checks that a second call, served from memory or not, gives the same text.
    QCOMPARE(FormatFileTime(time), text);
    // Asked again, the text is the same (whether made anew or remembered).
    QCOMPARE(FormatFileTime(time), text);
}

void tst_Rules::formatFileTimeZero()
{
    // A default FileTime formats as empty text, unlike the epoch row above, which has a time.
    QCOMPARE(FormatFileTime(platform::FileTime{}), QString());
}

// Each time is shown with the offset of its own date: 10:00 UTC in July is 12:00, in January
// 11:00.
void tst_Rules::formatFileTimeUsesOffsetOfItsDate_data()
{
    QTest::addColumn<platform::FileTime>("time");
    QTest::addColumn<QString>("text");

    // Rome is one hour ahead of UTC in winter and two in summer; every date
    // gets the offset in force on that date, whatever today's is.
    QTest::newRow("summer") << utcTime(2021, 7, 1, 10, 0, 0) << "1 Jul 2021  12:00";
    QTest::newRow("winter") << utcTime(2021, 1, 15, 10, 0, 0) << "15 Jan 2021  11:00";
    // 00:59 UTC is the last minute at +1, showing 01:59.
    QTest::newRow("last minute before summer time") << utcTime(2021, 3, 28, 0, 59, 0) << "28 Mar 2021  01:59";
    // One minute later the offset is +2, so local time jumps from 01:59 to 03:00 and no 02:xx text
    // appears.
    QTest::newRow("first minute of summer time") << utcTime(2021, 3, 28, 1, 0, 0) << "28 Mar 2021  03:00";
}

// The first guard lives only inside the braces, so TZ is back to its earlier value before the Rome
// guard sets it; a text kept from the UTC call would fail the comparison.
void tst_Rules::formatFileTimeUsesOffsetOfItsDate()
{
    if (QLocale::system().name() != QLatin1String("C"))
        QSKIP("expects the C locale (LC_ALL=C.UTF-8, as CTest runs it)");
    QFETCH(platform::FileTime, time);
    QFETCH(QString, text);

    // Formatted once in UTC first, so a text remembered for the old zone
    // would show.
    {
        TimeZoneGuard utc("UTC");
        QVERIFY(!FormatFileTime(time).isEmpty());
    }
    // The Rome guard stays until the function returns, restoring TZ for the next row.
    TimeZoneGuard rome("Europe/Rome");
    QCOMPARE(FormatFileTime(time), text);
}

// With a non-whole-minute offset, the minute shown depends on the seconds of the instant, not only
// on its UTC minute.
void tst_Rules::formatFileTimeOffsetWithSeconds()
{
    if (QLocale::system().name() != QLatin1String("C"))
        QSKIP("expects the C locale (LC_ALL=C.UTF-8, as CTest runs it)");

    // Rome kept local mean time, +0:49:56, until 1866: there one UTC minute
    // spans two local minutes, so the text of one instant cannot stand for
    // the whole UTC minute.
    TimeZoneGuard rome("Europe/Rome");
    // 12:00:00 UTC plus 0:49:56 is 12:49:56 local, shown as 12:49.
    QCOMPARE(FormatFileTime(utcTime(1850, 2, 20, 12, 0, 0)), QString("20 Feb 1850  12:49"));
    // 12:00:30 UTC plus 0:49:56 is 12:50:26, so the same UTC minute now shows 12:50.
    QCOMPARE(FormatFileTime(utcTime(1850, 2, 20, 12, 0, 30)), QString("20 Feb 1850  12:50"));
    // Repeating the first instant checks that the 12:50 text of the previous call was not reused
    // for it.
    QCOMPARE(FormatFileTime(utcTime(1850, 2, 20, 12, 0, 0)), QString("20 Feb 1850  12:49"));
}

// Every row formats 10:00 UTC; 12:00 means the zone was read again after TZ named Rome, 10:00
// means the UTC result still held.
void tst_Rules::formatFileTimeInRuns_data()
{
    QTest::addColumn<QString>("step"); // what happens after the first text, in the UTC zone
    QTest::addColumn<QString>("text"); // of the same instant once TZ names Rome

    // A run of rows looks at the zone once; what may have set TZ since
    // (an event loop turn, a handler), and the end of the run, make the next
    // text look again.
    QTest::newRow("no run") << "none" << "1 Jul 2021  12:00";
    QTest::newRow("after zoneMayHaveChanged") << "told" << "1 Jul 2021  12:00";
    QTest::newRow("in a new run after the last one ended") << "new run" << "1 Jul 2021  12:00";
    QTest::newRow("in a run, nothing told") << "kept" << "1 Jul 2021  10:00";
    QTest::newRow("inner run ended, outer goes on") << "inner ended" << "1 Jul 2021  10:00";
}

// The run object's lifetime, and zoneMayHaveChanged(), decide whether the change of TZ in the
// middle is seen.
void tst_Rules::formatFileTimeInRuns()
{
    if (QLocale::system().name() != QLatin1String("C"))
        QSKIP("expects the C locale (LC_ALL=C.UTF-8, as CTest runs it)");
    QFETCH(QString, step);
    QFETCH(QString, text);

    // Formatted in UTC first: its text is remembered for that zone, and only
    // a look at the zone forgets it.
    const platform::FileTime time = utcTime(2021, 7, 1, 10, 0, 0);
    TimeZoneGuard utc("UTC");
    // An empty optional means no run at all; emplace starts one that lasts until reset or another
    // emplace.
    std::optional<FileTimeRun> run;
    if (step != QLatin1String("none"))
        run.emplace();
    // The inner run ends at the closing brace, right after the first text, while the outer run set
    // up above goes on; the expected 10:00 shows the zone stays as looked at.
    if (step == QLatin1String("inner ended")) {
        const FileTimeRun inner;
        QCOMPARE(FormatFileTime(time), QString("1 Jul 2021  10:00"));
    } else {
        QCOMPARE(FormatFileTime(time), QString("1 Jul 2021  10:00"));
    }
    // TZ now names Rome while a run may still be open; without a run or a notice, the next text
    // reflects Rome.
    TimeZoneGuard rome("Europe/Rome");
    if (step == QLatin1String("told"))
        FileTimeRun::zoneMayHaveChanged();
    // emplace on an engaged optional destroys the held run before constructing the new one, so the
    // old run has ended before the new one looks at the zone.
    if (step == QLatin1String("new run"))
        run.emplace(); // the old one ends first
    QCOMPARE(FormatFileTime(time), text);
    // Ending the outer run means the next text must read the zone again, so all five rows end at
    // 12:00.
    run.reset();
    // Once no run holds it, the zone is Rome's whatever happened before.
    QCOMPARE(FormatFileTime(time), QString("1 Jul 2021  12:00"));
}

// The extension starts at the last dot and includes it; it is empty when there is no dot or when
// '/' or ':' follows that dot.
void tst_Rules::dosExtension_data()
{
    QTest::addColumn<QString>("dosName");
    QTest::addColumn<QString>("extension");

    QTest::newRow("name and extension") << "README.TXT" << ".TXT";
    QTest::newRow("no dot") << "MAKEFILE" << "";
    QTest::newRow("last dot counts") << "A.B.C" << ".C";
    // A trailing dot gives "." alone, not an empty text.
    QTest::newRow("dot only at the end") << "FILE." << ".";
    // A name starting with its only dot is all extension.
    QTest::newRow("dot at the start") << ".PROFILE" << ".PROFILE";
    QTest::newRow("dot before a slash") << "DIR.X/FILE" << "";
    QTest::newRow("dot before a colon") << "A.B:FILE" << "";
    QTest::newRow("empty") << "" << "";
    // "~" in a short name is an ordinary character; only the last dot matters.
    QTest::newRow("short name form") << "LONGFI~1.HTM" << ".HTM";
}

void tst_Rules::dosExtension()
{
    QFETCH(QString, dosName);
    QFETCH(QString, extension);

    QCOMPARE(DosExtension(dosName), extension);
}

// A row passes or fails by its attribute bits against the chosen types; per the rows, a plain
// folder passes even with an empty set, a hidden folder needs Hidden, and bits 0x80|0x800 never
// reject.
void tst_Rules::matchAttributes_data()
{
    QTest::addColumn<quint8>("types");
    QTest::addColumn<quint32>("attributes");
    QTest::addColumn<bool>("passes");

    // The set goes through the table as its bits and is rebuilt with fromBits, so both conversions
    // are exercised by every row.
    const quint8 archiveReadonly = TFileTypes{ftArchive, ftReadonly}.bits();
    QTest::newRow("A+R: folder") << archiveReadonly << quint32(0x10) << true;
    QTest::newRow("A+R: archived") << archiveReadonly << quint32(0x20) << true;
    QTest::newRow("A+R: read-only archived") << archiveReadonly << quint32(0x21) << true;
    QTest::newRow("A+R: hidden archived") << archiveReadonly << quint32(0x22) << false;
    QTest::newRow("A+R: system") << archiveReadonly << quint32(0x24) << false;
    QTest::newRow("A+R: temporary") << archiveReadonly << quint32(0x120) << false;
    QTest::newRow("A+R: hidden folder") << archiveReadonly << quint32(0x12) << false;
    QTest::newRow("A+R: normal and high bits") << archiveReadonly << quint32(0x80 | 0x800) << true;

    const quint8 none = TFileTypes{}.bits();
    QTest::newRow("empty: no bits") << none << quint32(0) << true;
    QTest::newRow("empty: folder") << none << quint32(0x10) << true;
    QTest::newRow("empty: archived") << none << quint32(0x20) << false;
    QTest::newRow("empty: read-only") << none << quint32(0x01) << false;

    const quint8 all = TFileTypes{ftAll}.bits();
    QTest::newRow("all: hidden system") << all << quint32(0x26) << true;
    QTest::newRow("all: temporary") << all << quint32(0x100) << true;

    const quint8 hidden = TFileTypes{ftHidden}.bits();
    QTest::newRow("hidden: hidden folder") << hidden << quint32(0x12) << true;
    QTest::newRow("hidden: hidden archived") << hidden << quint32(0x22) << false;
}

void tst_Rules::matchAttributes()
{
    QFETCH(quint8, types);
    QFETCH(quint32, attributes);
    QFETCH(bool, passes);

    QCOMPARE(MatchAttributes(attributes, TFileTypes::fromBits(types)), passes);
}

// Text is split on ';', empty pieces are dropped, a '/' is added where missing, exact duplicates
// dropped, and entries ordered ignoring letter case with a fixed tie order.
void tst_Rules::parseDirectories_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("entries");

    QTest::newRow("empty") << "" << QStringList{};
    QTest::newRow("sorted, slash appended") << "/usr/lib;/tmp" << QStringList{"/tmp/", "/usr/lib/"};
    QTest::newRow("root") << "/" << QStringList{"/"};
    // "/usr" gains a slash and equals "/usr/", so only one entry remains.
    QTest::newRow("exact duplicate dropped") << "/usr/;/usr" << QStringList{"/usr/"};
    // Entries that differ only in case both stay, and come in the same order, "/tmp/Data/" first,
    // whichever was written first (see the next row).
    QTest::newRow("letter case makes two directories") << "/tmp/data;/tmp/Data" << QStringList{"/tmp/Data/", "/tmp/data/"};
    QTest::newRow("same two written the other way") << "/tmp/Data;/tmp/data" << QStringList{"/tmp/Data/", "/tmp/data/"};
    QTest::newRow("order ignores letter case") << "/B;/a" << QStringList{"/a/", "/B/"};
    QTest::newRow("empty segments skipped") << ";/tmp;;" << QStringList{"/tmp/"};
    QTest::newRow("only separators") << ";;" << QStringList{};
    // Blanks are not trimmed: " /tmp " becomes " /tmp /".
    QTest::newRow("blanks kept") << " /tmp ;/a" << QStringList{" /tmp /", "/a/"};
}

// Entries, Count and Text must agree: Text is the entries joined by ';' in the same order.
void tst_Rules::parseDirectories()
{
    QFETCH(QString, text);
    QFETCH(QStringList, entries);

    TPatternList list;
    ParseDirectories(list, text);
    QCOMPARE(list.Entries(), entries);
    QCOMPARE(list.Count(), int(entries.size()));
    QCOMPARE(list.Text(), entries.join(QLatin1Char(';')));
}

// Add returns true when it adds and false for an exact duplicate; a case variant counts as a
// different entry.
void tst_Rules::patternListAddRefusesExactDuplicate()
{
    TPatternList list;
    QVERIFY(list.Add("/srv/"));
    QVERIFY(list.Add("/SRV/"));
    QVERIFY(!list.Add("/srv/"));
    QVERIFY(!list.Add("/SRV/"));
    // Two entries are kept, ordered with the upper-case one first.
    QCOMPARE(list.Text(), QString("/SRV/;/srv/"));
}

// Texts compare after upper-casing, by code point, and the result is exactly -1, 0 or 1.
void tst_Rules::compareTexts_data()
{
    QTest::addColumn<QString>("a");
    QTest::addColumn<QString>("b");
    QTest::addColumn<int>("result");

    QTest::newRow("equal ignoring case") << "ReadMe.txt" << "README.TXT" << 0;
    QTest::newRow("smaller") << "abc" << "ABD" << -1;
    QTest::newRow("greater") << "abd" << "ABC" << 1;
    QTest::newRow("prefix first") << "ab" << "ABC" << -1;
    QTest::newRow("longer last") << "abc" << "ab" << 1;
    QTest::newRow("both empty") << "" << "" << 0;
    QTest::newRow("empty first") << "" << "a" << -1;
    // '-' (U+002D) comes before '.' (U+002E), which later places ".." among folders by name only.
    QTest::newRow("hyphen before dot") << "-abc" << ".." << -1;
    // Upper-cased, "_a" and "za" are "_A" and "ZA", and '_' (U+005F) is after 'Z' (U+005A), so the
    // underscore sorts after letters.
    QTest::newRow("upper-casing puts _ after letters") << "_a" << "za" << 1;
    QTest::newRow("accented letters equal ignoring case") << "été" << "ÉTÉ" << 0;
    QTest::newRow("accented letter after ASCII") << "é" << "f" << 1;
    // Upper-casing can change length: "ß" becomes "SS", so these equal texts differ in length.
    QTest::newRow("sharp s upper-cases to SS") << "straße" << "STRASSE" << 0;
    // In UTF-16 the emoji starts with the surrogate 0xD83D, below 0xFFFD, so comparing code units
    // would give -1; 1 means whole code points are compared.
    QTest::newRow("supplementary after U+FFFD") << "a\U0001F600" << "a\uFFFD" << 1;
    // U+10000 is stored as 0xD800 0xDC00, below 0xE000, yet sorts after it.
    QTest::newRow("supplementary after private use") << "\U00010000" << "\uE000" << 1;
}

// Asking both ways checks the result is antisymmetric, which a stable sort by this comparison
// needs.
void tst_Rules::compareTexts()
{
    QFETCH(QString, a);
    QFETCH(QString, b);
    QFETCH(int, result);

    QCOMPARE(CompareTexts(a, b), result);
    QCOMPARE(CompareTexts(b, a), -result);
}

// param is the column position; rows with an empty size text are folders and come first in either
// direction, and descending reverses order only within each group.
void tst_Rules::sortRows_data()
{
    QTest::addColumn<QStringList>("rows");
    QTest::addColumn<int>("param");
    QTest::addColumn<bool>("descending");
    QTest::addColumn<QStringList>("order");

    const QStringList mixed{"b.txt|        10", "Zeta|", "a.txt|         5", "alpha|"};
    // Folders alpha and Zeta by name ignoring case, then the files by name.
    QTest::newRow("folders first, by name") << mixed << 0 << false << QStringList{"alpha", "Zeta", "a.txt", "b.txt"};
    QTest::newRow("folders first, descending") << mixed << 0 << true << QStringList{"Zeta", "alpha", "b.txt", "a.txt"};
    QTest::newRow("folders first by size") << mixed << 1 << false << QStringList{"alpha", "Zeta", "a.txt", "b.txt"};
    QTest::newRow("folders first by size, descending") << mixed << 1 << true << QStringList{"Zeta", "alpha", "b.txt", "a.txt"};
    // The Modified column sorts newest first and none of these rows has a time, so ties go by name
    // reversed: Zeta before alpha, b.txt before a.txt.
    QTest::newRow("folders first by time") << mixed << 3 << false << QStringList{"Zeta", "alpha", "b.txt", "a.txt"};

    const QStringList parent{"zeta|", "..|", "file|         1", "-abc|"};
    // ".." is not pinned first: it sorts as a name, after "-abc" because '-' precedes '.'.
    QTest::newRow("parent among folders") << parent << 0 << false << QStringList{"-abc", "..", "zeta", "file"};
    QTest::newRow("parent among folders, descending") << parent << 0 << true << QStringList{"zeta", "..", "-abc", "file"};

    const QStringList sizes{"big|      1000", "small|       999", "dirB|", "dirA|"};
    // Sizes come from the sort values addRows stores, 999 and 1000, not from the texts.
    QTest::newRow("999 before 1000") << sizes << 1 << false << QStringList{"dirA", "dirB", "small", "big"};
    QTest::newRow("1000 before 999, descending") << sizes << 1 << true << QStringList{"dirB", "dirA", "big", "small"};

    const QStringList times{"a|1|T|2021-01-01", "b|1|T|2022-01-01", "c|1|T|2021-01-01", "d|1|T|2020-12-31"};
    // Ascending on a time column means newest first: b (2022), then a and c tied on 2021 by name
    // reversed (c, a), then d (2020).
    QTest::newRow("time column newest first") << times << 3 << false << QStringList{"b", "c", "a", "d"};
    QTest::newRow("time column, descending") << times << 3 << true << QStringList{"d", "a", "c", "b"};
    // A param of -1 names no column and orders by name.
    QTest::newRow("Param -1 sorts by name") << times << -1 << false << QStringList{"a", "b", "c", "d"};

    const QStringList types{"b|1|Doc", "a|1|Doc", "c|1|Alpha", "d|1"};
    // "d|1" has no Type sub-item and sorts as empty text, before "Alpha"; a and b tie on "Doc" and
    // go by name.
    QTest::newRow("missing sub-item counts as empty") << types << 2 << false << QStringList{"d", "c", "a", "b"};
    QTest::newRow("column ties by name, descending") << types << 2 << true << QStringList{"b", "a", "c", "d"};

    const QStringList cases{"abc|1", "ABC|1", "Abd|1"};
    // abc and ABC compare equal, so the stable sort keeps their input order.
    QTest::newRow("names equal ignoring case keep their order") << cases << 0 << false << QStringList{"abc", "ABC", "Abd"};
    // Descending reverses the order of unequal rows only: abc and ABC still keep input order.
    QTest::newRow("and keep it descending") << cases << 0 << true << QStringList{"Abd", "abc", "ABC"};

    const QStringList noSubItems{"file|1", "bare"};
    // "bare" has no sub-items at all, which also makes it a folder.
    QTest::newRow("row without sub-items is a folder") << noSubItems << 0 << false << QStringList{"bare", "file"};
}

// The same rows go through both sort paths, each in its own model, because sorting reorders the
// model it works on.
void tst_Rules::sortRows()
{
    QFETCH(QStringList, rows);
    QFETCH(int, param);
    QFETCH(bool, descending);
    QFETCH(QStringList, order);

    Columns.SortDescending = descending;

    // The platform's custom sort: a stable sort by the compare callback.
    platform::ListItemModel byCallback;
    addRows(byCallback, rows);
    // The callback turns CompareItems into a less-than test, reading Columns for the direction set
    // above.
    byCallback.sortRows([param](const TListItem *a, const TListItem *b) { return CompareItems(a, b, param, Columns) < 0; });
    QCOMPARE(captions(byCallback), order);

    platform::ListItemModel byKeys;
    addRows(byKeys, rows);
    // The keyed sort must give exactly the same order as the callback.
    SortFileListRows(&byKeys, param, Columns);
    QCOMPARE(captions(byKeys), order);
}

// Rows here go through FindData and StoreSortValues, so the stored values come from the file data
// while the shown texts differ.
void tst_Rules::sortsSizesAndTimesByValue_data()
{
    // Rows as "caption|size in bytes, or dir (dir:N for a folder the file
    // system says takes N bytes)|modified (ISO, or empty for the zero
    // time)|the Modified text a locale shows for it". The texts would order
    // the rows differently; the values decide.
    QTest::addColumn<QStringList>("rows");
    QTest::addColumn<int>("param");
    QTest::addColumn<bool>("descending");
    QTest::addColumn<QStringList>("order");

    const QStringList sizes{"ten billion|10000000000||", "twelve GB|12000000000||", "just under|9999999999||",
                            "two GB|2000000000||", "one KB|1024||", "folder|dir||", "empty|0||"};
    QTest::newRow("sizes across ten digits")
        << sizes << 1 << false
        << QStringList{"folder", "empty", "one KB", "two GB", "just under", "ten billion", "twelve GB"};
    // Descending keeps the folder first and reverses the files.
    QTest::newRow("sizes across ten digits, descending")
        << sizes << 1 << true
        << QStringList{"folder", "twelve GB", "ten billion", "just under", "two GB", "one KB", "empty"};
    // Folders are equal by size, whatever their directory blocks take: they
    // keep name order instead of following the blocks.
    const QStringList folderBlocks{"c folder|dir:4096||", "a folder|dir:40960||", "b folder|dir:12288||",
                                   "file|100||"};
    QTest::newRow("folders of any block size by name")
        << folderBlocks << 1 << false << QStringList{"a folder", "b folder", "c folder", "file"};
    QTest::newRow("folders of any block size by name, descending")
        << folderBlocks << 1 << true << QStringList{"c folder", "b folder", "a folder", "file"};
    const QStringList sameSize{"b|5||", "a|5||", "C|5||"};
    QTest::newRow("equal sizes by name") << sameSize << 1 << false << QStringList{"a", "b", "C"};
    QTest::newRow("equal sizes by name, descending") << sameSize << 1 << true << QStringList{"C", "b", "a"};

    // Texts in the C locale's short formats: "9 Jan" after "10 Jan" and
    // "31 Dec" as text.
    const QStringList cTimes{"ninth|1|2021-01-09T10:00:00Z|9 Jan 2021  10:00",
                             "tenth|1|2021-01-10T10:00:00Z|10 Jan 2021  10:00",
                             "new year's eve|1|2020-12-31T23:59:00Z|31 Dec 2020  23:59", "no time|1||",
                             "folder|dir|2019-05-05T00:00:00Z|5 May 2019  00:00"};
    QTest::newRow("C locale, newest first")
        << cTimes << 3 << false << QStringList{"folder", "tenth", "ninth", "new year's eve", "no time"};
    // The folder stays first; the row with no time is oldest, so it leads the files in this
    // direction.
    QTest::newRow("C locale, oldest first")
        << cTimes << 3 << true << QStringList{"folder", "no time", "new year's eve", "ninth", "tenth"};
    // An unknown time (no birth time, say) is older than any known one, one
    // before 1970 included: it is not the time 0.
    const QStringList unknownTime{"sixties|1|1965-06-01T00:00:00Z|1 Jun 1965  00:00", "no time|1||",
                                  "seventies|1|1975-06-01T00:00:00Z|1 Jun 1975  00:00"};
    // No time sorts as older than 1965, so it is last when newest come first.
    QTest::newRow("unknown time oldest, newest first")
        << unknownTime << 3 << false << QStringList{"seventies", "sixties", "no time"};
    QTest::newRow("unknown time oldest, oldest first")
        << unknownTime << 3 << true << QStringList{"no time", "sixties", "seventies"};
    // The same instants in the American short formats.
    const QStringList usTimes{"ninth|1|2021-01-09T10:00:00Z|1/9/21 10:00 AM",
                              "tenth|1|2021-01-10T10:00:00Z|1/10/21 10:00 AM",
                              "new year's eve|1|2020-12-31T23:59:00Z|12/31/20 11:59 PM",
                              "afternoon|1|2021-01-09T13:00:00Z|1/9/21 1:00 PM"};
    QTest::newRow("en_US, newest first")
        << usTimes << 3 << false << QStringList{"tenth", "afternoon", "ninth", "new year's eve"};
    QTest::newRow("en_US, oldest first")
        << usTimes << 3 << true << QStringList{"new year's eve", "ninth", "afternoon", "tenth"};
    // Seconds are not shown, but they order the rows; equal times go by name,
    // reversed along with the time column.
    const QStringList sameMinute{"a|1|2021-01-09T10:00:10Z|9 Jan 2021  10:00",
                                 "b|1|2021-01-09T10:00:50Z|9 Jan 2021  10:00",
                                 "c|1|2021-01-09T10:00:10Z|9 Jan 2021  10:00"};
    // b at :50 is newest; a and c tie at :10 and go by name reversed: c, then a.
    QTest::newRow("seconds decide, ties by name reversed") << sameMinute << 3 << false << QStringList{"b", "c", "a"};
    // Descending reverses both the time order and the name tie: a, c, b.
    QTest::newRow("seconds decide, descending") << sameMinute << 3 << true << QStringList{"a", "c", "b"};
}

void tst_Rules::sortsSizesAndTimesByValue()
{
    QFETCH(QStringList, rows);
    QFETCH(int, param);
    QFETCH(bool, descending);
    QFETCH(QStringList, order);

    // Columns must be the default four so that sub-items appended below, size, type, modified,
    // land at positions 1, 2 and 3.
    showDefaultColumns();
    Columns.SortDescending = descending;
    platform::ListItemModel byCallback;
    platform::ListItemModel byKeys;
    // Both models get identical rows, one for each sort path.
    for (platform::ListItemModel *model : {&byCallback, &byKeys}) {
        for (const QString &row : rows) {
            const QStringList parts = row.split(QLatin1Char('|'));
            platform::FindData data;
            // "dir" marks a folder; "dir:N" also gives it size N, and a plain "dir" has an empty
            // section, so its size is 0.
            if (parts.at(1).startsWith(QLatin1String("dir"))) {
                data.attributes = platform::FileAttributeDirectory;
                data.size = parts.at(1).section(QLatin1Char(':'), 1).toULongLong();
            } else {
                data.size = parts.at(1).toULongLong();
            }
            // An empty time part leaves lastWriteTime as the default, the zero time.
            if (!parts.at(2).isEmpty())
                data.lastWriteTime = {QDateTime::fromString(parts.at(2), Qt::ISODate).toSecsSinceEpoch(), 0, true};
            TListItem *item = model->add();
            item->setCaption(parts.at(0));
            // The size text is empty for folders, as FormatFileSize gives, so text and values
            // agree on which rows are folders.
            item->appendSubItem(FormatFileSize(data.size, data.attributes));
            item->appendSubItem(QStringLiteral("Type"));
            // The shown Modified text is the locale text from the row, whose text order does not
            // match the value order.
            item->appendSubItem(parts.at(3));
            // The sort values come from data, not from the texts.
            StoreSortValues(item, data);
        }
    }
    byCallback.sortRows([param](const TListItem *a, const TListItem *b) { return CompareItems(a, b, param, Columns) < 0; });
    QCOMPARE(captions(byCallback), order);
    SortFileListRows(&byKeys, param, Columns);
    QCOMPARE(captions(byKeys), order);
}

// Each row gives the expected natural result and the plain-text result for the same pair.
void tst_Rules::compareNaturalNames_data()
{
    QTest::addColumn<QString>("a");
    QTest::addColumn<QString>("b");
    QTest::addColumn<int>("natural"); // CompareNames(a, b, noNatural)
    QTest::addColumn<int>("text");    // CompareNames(a, b, noText)

    QTest::newRow("numbers by value") << "file2" << "file10" << -1 << 1;
    QTest::newRow("numbers by value, reversed") << "file10" << "file2" << 1 << -1;
    QTest::newRow("letter case still ignored") << "File2" << "FILE2" << 0 << 0;
    // Both hold the value 7, so the text decides: '0' before '7' gives -1.
    QTest::newRow("leading zeros: equal value, then the text") << "a007" << "a7" << -1 << -1;
    QTest::newRow("same number, the rest decides") << "a01b" << "a1c" << -1 << -1;
    // Natural: 1 = 1, then 10 > 9 gives 1; as text, '1' before '9' gives -1.
    QTest::newRow("several numbers") << "v1.10.2" << "v1.9.12" << 1 << -1;
    QTest::newRow("digit before letters") << "a1" << "ab" << -1 << -1;
    QTest::newRow("punctuation before digits") << "a!" << "a1" << -1 << -1;
    // ':' (U+003A) is just after the digits '0'..'9', so it sorts after them in both orders.
    QTest::newRow("colon after digits") << "a:" << "a10" << 1 << 1;
    QTest::newRow("prefix first") << "a" << "a1" << -1 << -1;
    // 20 nines is above the largest quint64, 18446744073709551615, and 10^20 has 21 digits; -1
    // requires comparing these digit runs by value.
    QTest::newRow("long numbers") << "x99999999999999999999" << "x100000000000000000000" << -1 << 1;
    // Non-ASCII letters still match ignoring case, and then 9 < 10.
    QTest::newRow("non-ASCII text around numbers") << "été9" << "ÉTÉ10" << -1 << 1;
    QTest::newRow("no digits: the text order") << "straße" << "STRASSE" << 0 << 0;
}

// Checks the natural comparison both ways, the plain comparison, and that a keyed sort agrees.
void tst_Rules::compareNaturalNames()
{
    QFETCH(QString, a);
    QFETCH(QString, b);
    QFETCH(int, natural);
    QFETCH(int, text);
    QCOMPARE(CompareNames(a, b, noNatural), natural);
    QCOMPARE(CompareNames(b, a, noNatural), -natural);
    QCOMPARE(CompareNames(a, b, noText), text);

    // Rows named so, sorted by name with the keys, come in that order too.
    platform::ListItemModel model;
    // b is added before a, so when natural is 0 the stable sort keeps b first, which the expected
    // list below accounts for.
    for (const QString &name : {b, a}) {
        TListItem *item = model.add();
        item->setCaption(name);
        item->appendSubItem(QStringLiteral("1"));
    }
    // Sorts by column 0, the name, with natural ordering.
    SortFileListRows(&model, 0, Columns, noNatural);
    const QStringList expected = natural < 0 ? QStringList{a, b} : QStringList{b, a};
    QCOMPARE(captions(model), expected);
}

// 2 × 2 × 8 × 2 gives 64 rows, covering params -1 to 6 in every combination.
void tst_Rules::keyedSortEqualsCompareItems_data()
{
    QTest::addColumn<int>("param");
    QTest::addColumn<bool>("descending");
    QTest::addColumn<bool>("allColumns");
    QTest::addColumn<bool>("natural");

    for (bool natural : {false, true}) {
        for (bool allColumns : {false, true}) {
            for (int param = -1; param <= 6; ++param) {
                for (bool descending : {false, true}) {
                    const QByteArray name = QByteArray(allColumns ? "all columns" : "default columns") + ", param "
                                            + QByteArray::number(param) + (descending ? ", descending" : ", ascending")
                                            + (natural ? ", natural names" : "");
                    QTest::newRow(name.constData()) << param << descending << allColumns << natural;
                }
            }
        }
    }
}

// Random rows with many ties must compare the same through RowSortKeys as through CompareItems for
// every pair, and the keyed sort must match a stable sort.
void tst_Rules::keyedSortEqualsCompareItems()
{
    QFETCH(int, param);
    QFETCH(bool, descending);
    QFETCH(bool, allColumns);
    QFETCH(bool, natural);
    const TNameOrder nameOrder = natural ? noNatural : noText;

    Columns.SortDescending = descending;
    // With every column shown, ListIndex equals the enum value, so positions reach 9 while rows
    // hold at most six sub-items.
    if (allColumns) {
        // Every column shown: Created and Last Access are time columns too.
        for (int info = fiName; info <= fiPath; ++info)
            ColumnDefs[info].ListIndex = info;
    }

    // Few distinct texts, so that ties are common; letter case, non-ASCII
    // letters that upper-case to other lengths, and characters outside the
    // Basic Multilingual Plane.
    QStringList names{"a", "A", "b", "ab", "AB", "é", "É", "straße", "STRASSE", "..", "-x", "\U0001F600", "\uFFFD", ""};
    // Numbers in names, with leading zeros, beside letters and punctuation.
    if (natural)
        names += {"7", "007", "10", "a2", "A10", "a02b", "x9y", "é3", "!", ":", "99999999999999999999"};
    const QStringList texts{"", "1", "10", "  9", "x", "X", "é", "\U0001F600", "2021-01-01"};
    // param+1 is 0..7, times 4, plus 2 and 1, gives 32 distinct offsets, and natural adds 1000, so
    // each of the 64 rows gets its own fixed, reproducible seed.
    QRandomGenerator random(20240229u + quint32(param + 1) * 4u + (descending ? 2u : 0u) + (allColumns ? 1u : 0u)
                            + (natural ? 1000u : 0u));

    platform::ListItemModel model;
    const int rowCount = 250;
    for (int i = 0; i < rowCount; ++i) {
        TListItem *item = model.add();
        // Captions join two names, so "", "a", "aA" and mixed-case or surrogate pairs all occur.
        item->setCaption(names.at(random.bounded(int(names.size()))) + names.at(random.bounded(int(names.size()))));
        // bounded(7) gives 0..6 sub-items.
        const int subItems = random.bounded(7); // 0 .. 6: some rows lack the sort column
        for (int s = 0; s < subItems; ++s)
            item->appendSubItem(texts.at(random.bounded(int(texts.size()))));
        // Few distinct values, the extremes among them, so that ties are common.
        const qint64 values[] = {std::numeric_limits<qint64>::min(), -5, 0, 7, std::numeric_limits<qint64>::max()};
        for (int slot = 0; slot < TListItem::SortValueCount; ++slot)
            item->setSortValue(slot, values[random.bounded(int(std::size(values)))]);
    }

    // Keys are built once from the model as it is before sorting, so row numbers i and j below
    // refer to that order.
    const RowSortKeys keys(model, param, Columns, nameOrder);
    // All 250 × 250 pairs, i == j included, must give exactly CompareItems's result.
    for (int i = 0; i < rowCount; ++i) {
        for (int j = 0; j < rowCount; ++j) {
            const int expected = CompareItems(model.at(i), model.at(j), param, Columns, nameOrder);
            if (keys.compare(i, j) != expected)
                QFAIL(qPrintable(QString("rows %1 and %2 (\"%3\", \"%4\"): keys give %5, CompareItems %6")
                                     .arg(i)
                                     .arg(j)
                                     .arg(model.at(i)->caption(), model.at(j)->caption())
                                     .arg(keys.compare(i, j))
                                     .arg(expected)));
        }
    }

    // The expected order comes from std::stable_sort with CompareItems, so equal rows keep their
    // insertion order.
    std::vector<const TListItem *> expectedOrder;
    for (int i = 0; i < rowCount; ++i)
        expectedOrder.push_back(model.at(i));
    std::stable_sort(expectedOrder.begin(), expectedOrder.end(), [param, nameOrder](const TListItem *a, const TListItem *b) {
        return CompareItems(a, b, param, Columns, nameOrder) < 0;
    });

    // Sorting moves rows in the model; each position must then hold the same item as the reference
    // order.
    SortFileListRows(&model, param, Columns, nameOrder);
    for (int row = 0; row < rowCount; ++row) {
        QCOMPARE(model.at(row), expectedOrder[size_t(row)]);
        // Each item's index() must be updated to its new row.
        QCOMPARE(model.at(row)->index(), row);
    }
}

// Each row chooses the sort column, direction, name order, a name prefix and whether names count
// down.
void tst_Rules::sortInStepsEqualsStableSort_data()
{
    QTest::addColumn<int>("param");
    QTest::addColumn<bool>("descending");
    QTest::addColumn<bool>("natural");
    QTest::addColumn<QString>("prefix"); // of every name
    // No folders, and names numbered down from the last row: the records'
    // first part sorts last.
    QTest::addColumn<bool>("reversed");
    const QString name = QStringLiteral("name ");
    // Longer than the characters the sort's records hold, and beyond ASCII
    // (two bytes a character in the records).
    const QString longName = QStringLiteral("a name longer than the records hold ");
    const QString wideName = QStringLiteral("\u00e4\u00f6 ");
    // "name " is short, so the numbers sit well inside the characters the records hold.
    QTest::newRow("by name") << 0 << false << false << name << false;
    QTest::newRow("by size, descending") << 1 << true << false << name << false;
    QTest::newRow("by type") << 2 << false << false << name << false;
    QTest::newRow("by modified") << 3 << false << false << name << false;
    QTest::newRow("by name, natural names") << 0 << false << true << name << false;
    QTest::newRow("by name, natural names, descending") << 0 << true << true << name << false;
    QTest::newRow("by size, natural names") << 1 << false << true << name << false;
    QTest::newRow("by name, long names") << 0 << false << false << longName << false;
    QTest::newRow("by name, long names, descending") << 0 << true << false << longName << false;
    QTest::newRow("by name, wide names, descending") << 0 << true << false << wideName << false;
    QTest::newRow("by size, wide names") << 1 << false << false << wideName << false;
    QTest::newRow("by size, wide names, descending") << 1 << true << false << wideName << false;
    // The numbers fall across the last characters the records hold.
    const QString nearTheEnd = QStringLiteral("thirteen char");
    QTest::newRow("by name, numbers at the records' end") << 0 << false << false << nearTheEnd << false;
    QTest::newRow("by name, numbers at the records' end, descending") << 0 << true << false << nearTheEnd << false;
    QTest::newRow("by name, natural names, long names") << 0 << false << true << longName << false;
    QTest::newRow("by modified, descending, long names") << 3 << true << false << longName << false;
    // With reversed, names are zero-padded counts from 40000 down to 00001, so the input is in
    // exactly the wrong order.
    QTest::newRow("by name, long names in reverse order") << 0 << false << false << longName << true;
}

// The rows are sorted three ways: a stable sort by CompareItems, a RowOrdering stopped after every
// step, and RowSortKeys::order() in one go.
void tst_Rules::sortInStepsEqualsStableSort()
{
    // More rows than one sorted run, an odd number of runs, many ties: the
    // order worked out in steps (each stopped by an expired deadline, so
    // every phase is left and resumed many times) and all at once are the
    // order of a stable sort by CompareItems.
    QFETCH(int, param);
    QFETCH(bool, descending);
    QFETCH(bool, natural);
    QFETCH(QString, prefix);
    QFETCH(bool, reversed);
    const TNameOrder nameOrder = natural ? noNatural : noText;
    showDefaultColumns();
    Columns.SortDescending = descending;
    // The seed depends on param only, so rows sharing a param get the same random values.
    QRandomGenerator random(77u + quint32(param));
    platform::ListItemModel model;
    const int rowCount = 40'000;
    for (int i = 0; i < rowCount; ++i) {
        TListItem *item = model.add();
        item->setCaption(prefix
                         + (reversed ? QStringLiteral("%1").arg(rowCount - i, 5, 10, QLatin1Char('0'))
                                     : QString::number(random.bounded(5000))));
        // About one row in ten is a folder, and none when reversed.
        const bool folder = !reversed && random.bounded(10) == 0;
        // Folders get an empty size text; files get 0..99 right-aligned in ten characters.
        item->appendSubItem(folder ? QString() : QStringLiteral("%1").arg(random.bounded(100), 10));
        item->appendSubItem(QStringLiteral("type %1").arg(random.bounded(20)));
        item->appendSubItem(QStringLiteral("time"));
        // Folders get 0 in every slot, files a value 0..299, so many ties.
        for (int slot = 0; slot < TListItem::SortValueCount; ++slot)
            item->setSortValue(slot, folder ? 0 : random.bounded(300));
    }
    // Holds row indices, put into stable-sorted order below, to compare with the orderings.
    std::vector<int> expected(static_cast<size_t>(rowCount));
    for (int i = 0; i < rowCount; ++i)
        expected[size_t(i)] = i;
    std::stable_sort(expected.begin(), expected.end(),
                     [&](int a, int b) { return CompareItems(model.at(a), model.at(b), param, Columns, nameOrder) < 0; });

    // Keys start empty and take rows in chunks: the second argument is the count to reach, 999
    // more each time, capped at 40,000, which takes 41 calls.
    RowSortKeys keys(param, Columns, nameOrder);
    while (keys.count() < rowCount)
        keys.addRows(model, std::min(rowCount, keys.count() + 999));
    // step() returns true once the order is complete; QDeadlineTimer(0) has already expired, so
    // every call does only a little work before returning.
    RowOrdering ordering(keys);
    int steps = 1;
    while (!ordering.step(QDeadlineTimer(0)))
        ++steps;
    // More than ten steps shows the work was really split and resumed.
    QVERIFY(steps > 10);
    // takeOrder() yields the row indices in sorted order, which must equal the stable sort's.
    QVERIFY(ordering.takeOrder() == expected);
    // Keys built from the whole model at once must give the same order as those built in chunks.
    QVERIFY(RowSortKeys(model, param, Columns, nameOrder).order() == expected);
}

// Runs the tests without a GUI application, which none of these rules need.
QTEST_GUILESS_MAIN(tst_Rules)
#include "tst_rules.moc"
