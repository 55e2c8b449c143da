#include "FileDetails.h"

#include <iterator>

#include <QDateTime>
#include <QHash>
#include <QLocale>

#include <cstdlib>
#include <ctime>
#include <string>

#include <sys/stat.h>

QString FormatFileSize(quint64 Size, quint32 Attributes)
{
    if (Attributes & platform::FileAttributeDirectory)
        return QString();
    // Small sizes are common (empty files, short texts): their texts are made
    // once and shared by every row that shows them. GUI thread only, like the
    // rest of the row texts.
    constexpr quint64 SharedSizes = 4096;
    static QString shared[SharedSizes];
    if (Size < SharedSizes && !shared[Size].isNull())
        return shared[Size];

    // As "%10d": right-aligned in ten characters, a longer number kept whole.
    char16_t buffer[24];
    qsizetype start = std::size(buffer);
    quint64 rest = Size;
    do {
        buffer[--start] = char16_t(u'0' + rest % 10);
        rest /= 10;
    } while (rest);
    while (std::size(buffer) - start < 10)
        buffer[--start] = u' ';
    QString text(reinterpret_cast<const QChar *>(buffer + start), qsizetype(std::size(buffer)) - start);
    if (Size < SharedSizes)
        shared[Size] = text;
    return text;
}

QString FormatAttributes(quint32 Attributes)
{
    struct Letter
    {
        quint32 bit;
        char letter;
    };
    static constexpr Letter letters[] = {
        {platform::FileAttributeDirectory, 'D'}, {platform::FileAttributeArchive, 'A'},
        {platform::FileAttributeReadOnly, 'R'},  {platform::FileAttributeSystem, 'S'},
        {platform::FileAttributeHidden, 'H'},    {platform::FileAttributeTemporary, 'T'},
    };
    QString text;
    for (const Letter &l : letters) {
        if (Attributes & l.bit)
            text += QLatin1Char(l.letter);
    }
    return text;
}

namespace {

// The locale's short time format without its seconds: "HH:mm:ss" becomes
// "HH:mm", "h:mm:ss AP" becomes "h:mm AP". The separator before the seconds
// goes with them, and so do fractions of a second that follow them. Quoted
// literal text is left alone.
QString withoutSeconds(const QString &format)
{
    QString result;
    bool quoted = false;
    const qsizetype n = format.size();
    qsizetype i = 0;
    while (i < n) {
        const QChar c = format.at(i);
        if (c == QLatin1Char('\'')) {
            quoted = !quoted;
            result += c;
            ++i;
            continue;
        }
        if (quoted || c != QLatin1Char('s')) {
            result += c;
            ++i;
            continue;
        }
        // A run of "s": drop it with the separator written just before it.
        while (!result.isEmpty() && !result.back().isLetterOrNumber() && result.back() != QLatin1Char('\'')
               && !result.back().isSpace())
            result.chop(1);
        while (i < n && format.at(i) == QLatin1Char('s'))
            ++i;
        // Fractions of a second: a separator and a run of "z".
        qsizetype j = i;
        while (j < n && !format.at(j).isLetterOrNumber() && format.at(j) != QLatin1Char('\'') && !format.at(j).isSpace())
            ++j;
        if (j < n && format.at(j) == QLatin1Char('z')) {
            while (j < n && format.at(j) == QLatin1Char('z'))
                ++j;
            i = j;
        }
    }
    return result.trimmed();
}

// The runs of rows open on this thread (FileTimeRun), and whether the zone
// has been looked at since the outermost began or zoneMayHaveChanged().
struct ZoneRuns
{
    int depth = 0;
    bool zoneLooked = false;
};
thread_local ZoneRuns zoneRuns;

// Formats file times, remembering the texts already made: a refresh formats
// three times for each of up to a hundred thousand rows, and many files share
// the same minute. Texts are returned as shared copies, so rows of the same
// minute hold one string.
class FileTimeTexts
{
public:
    FileTimeTexts()
        : m_locale(QLocale::system())
        , m_dateFormat(m_locale.dateFormat(QLocale::ShortFormat))
        , m_timeFormat(withoutSeconds(m_locale.timeFormat(QLocale::ShortFormat)))
    {
    }

    QString text(qint64 seconds)
    {
        if (zoneRuns.depth == 0 || !zoneRuns.zoneLooked) {
            forgetOnZoneChange();
            zoneRuns.zoneLooked = zoneRuns.depth > 0;
        }

        // The text shows no seconds, so one text serves a whole minute, as
        // long as the zone's offset is a whole number of minutes (it is for
        // every date since the early twentieth century).
        const qint64 minute = seconds >= 0 ? seconds / 60 : -((-seconds + 59) / 60);
        // Files made together share their minute: the last text is looked
        // at before the table.
        if (m_lastKnown && minute == m_lastMinute)
            return m_lastText;
        const auto cached = m_texts.constFind(minute);
        if (cached != m_texts.cend()) {
            remember(minute, *cached);
            return *cached;
        }

        // Local time with the offset in force at that date, not today's: the
        // C library's rules of the zone read by tzset(), which QDateTime's
        // local time uses too. localtime_r() does not look at the zone file
        // again (QDateTime would, twice for every time).
        const time_t instant = time_t(seconds);
        struct tm fields;
        if (qint64(instant) != seconds || !::localtime_r(&instant, &fields))
            return QString();
        const QDate date(fields.tm_year + 1900, fields.tm_mon + 1, fields.tm_mday);
        const QTime time(fields.tm_hour, fields.tm_min, fields.tm_sec);
        if (!date.isValid() || !time.isValid())
            return QString();
        QString formatted = m_locale.toString(date, m_dateFormat) + QLatin1String("  ")
                            + m_locale.toString(time, m_timeFormat);
        formatted.truncate(255);

        if (fields.tm_gmtoff % 60 == 0) {
            if (m_texts.size() >= MaxCachedTexts)
                m_texts.clear();
            m_texts.insert(minute, formatted);
            remember(minute, formatted);
        }
        return formatted;
    }

private:
    static constexpr qsizetype MaxCachedTexts = 1 << 16;

    // The texts depend on the time zone. The zone is read once, and again
    // when it changes: at once for a program (or a test) that changes TZ, and
    // within a second for a new system zone (/etc/localtime replaced), which
    // is looked at no more than once a second rather than once a time.
    void forgetOnZoneChange()
    {
        const char *zone = std::getenv("TZ");
        const bool zoneSet = zone != nullptr;
        bool changed = !m_zoneRead || zoneSet != m_zoneSet || (zoneSet && m_zone != zone);
        if (!zoneSet) {
            struct timespec now;
            ::clock_gettime(CLOCK_MONOTONIC_COARSE, &now);
            if (changed || now.tv_sec != m_zoneFileCheckedAt) {
                m_zoneFileCheckedAt = now.tv_sec;
                const ZoneFile file = systemZoneFile();
                changed |= file != m_zoneFile;
                m_zoneFile = file;
            }
        }
        if (!changed)
            return;
        ::tzset();
        m_zoneRead = true;
        m_zoneSet = zoneSet;
        m_zone = zoneSet ? zone : "";
        m_texts.clear();
        m_lastKnown = false;
    }

    void remember(qint64 minute, const QString &text)
    {
        m_lastMinute = minute;
        m_lastText = text;
        m_lastKnown = true;
    }

    // What tells one system zone file from another: a new zone is a new
    // file, or the link to one pointed elsewhere.
    struct ZoneFile
    {
        dev_t device = 0;
        ino_t inode = 0;
        qint64 modified = 0;
        qint64 linkModified = 0;
        friend bool operator==(const ZoneFile &, const ZoneFile &) = default;
    };
    static ZoneFile systemZoneFile()
    {
        ZoneFile file;
        struct stat st;
        if (::lstat("/etc/localtime", &st) == 0)
            file.linkModified = qint64(st.st_mtim.tv_sec) * 1'000'000'000 + st.st_mtim.tv_nsec;
        if (::stat("/etc/localtime", &st) == 0) {
            file.device = st.st_dev;
            file.inode = st.st_ino;
            file.modified = qint64(st.st_mtim.tv_sec) * 1'000'000'000 + st.st_mtim.tv_nsec;
        }
        return file;
    }

    QLocale m_locale;
    QString m_dateFormat;
    QString m_timeFormat;
    QHash<qint64, QString> m_texts; // by UTC minute
    // The last text handed out, one of m_texts.
    qint64 m_lastMinute = 0;
    QString m_lastText;
    bool m_lastKnown = false;
    std::string m_zone;
    bool m_zoneSet = false;
    bool m_zoneRead = false;
    ZoneFile m_zoneFile;
    time_t m_zoneFileCheckedAt = 0;
};

} // namespace

QString FormatFileTime(const platform::FileTime &FileTime)
{
    if (FileTime.isZero())
        return QString();
    thread_local FileTimeTexts texts;
    return texts.text(FileTime.seconds);
}

FileTimeRun::FileTimeRun()
{
    ++zoneRuns.depth;
}

FileTimeRun::~FileTimeRun()
{
    if (--zoneRuns.depth == 0)
        zoneRuns.zoneLooked = false;
}

void FileTimeRun::zoneMayHaveChanged()
{
    zoneRuns.zoneLooked = false;
}

QString DosExtension(const QString &DosName)
{
    for (qsizetype i = DosName.size() - 1; i >= 0; --i) {
        const QChar c = DosName.at(i);
        if (c == QLatin1Char('.'))
            return DosName.mid(i);
        if (c == QLatin1Char('/') || c == QLatin1Char(':'))
            return QString();
    }
    return QString();
}
