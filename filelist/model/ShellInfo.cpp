#include "ShellInfo.h"

#include <algorithm>
#include <array>
#include <mutex>
#include <optional>
#include <utility>
#include <vector>

#include "IconThemeIndex.h"
#include "filelist/core/PathCodec.h"
#include "SystemImageList.h"

#include <QFile>
#include <QHash>
#include <QList>
#include <QMimeDatabase>
#include <QMimeType>
#include <QPainter>
#include <QPainterPath>
#include <QStandardPaths>

#include <algorithm>

namespace platform {

namespace {

// What a listing needs of one MIME type, taken once per type.
struct TypeInfo
{
    QString typeName;
    int iconIndex = -1;
};

QStringView fileNamePart(QStringView path)
{
    const qsizetype slash = path.lastIndexOf(u'/');
    return slash < 0 ? path : path.sliced(slash + 1);
}

// The extension of a file name: the text after its last ".", none for a name
// without one or whose only "." leads it (".profile" is a hidden file, not
// a file of the type "PROFILE").
QStringView extensionOf(QStringView fileName)
{
    const qsizetype dot = fileName.lastIndexOf(u'.');
    if (dot <= 0)
        return {};
    return fileName.sliced(dot + 1);
}

// The description of a file whose name matches no known type: the upper-cased
// extension and " file", as desktops name unknown types, or "File".
QString unknownTypeName(QStringView fileName)
{
    const QStringView extension = extensionOf(fileName);
    if (extension.isEmpty())
        return QStringLiteral("File");
    return displayText(extension).toUpper() + QStringLiteral(" file");
}

bool isWildcard(QChar c)
{
    return c == u'*' || c == u'?' || c == u'[';
}

// Case folding, quick for the ASCII letters that make up most names.
char16_t folded(QChar c)
{
    const char16_t u = c.unicode();
    if (u < 0x80)
        return (u >= u'A' && u <= u'Z') ? char16_t(u + (u'a' - u'A')) : u;
    return c.toCaseFolded().unicode();
}

bool sameLetter(QChar a, QChar b)
{
    return a == b || folded(a) == folded(b);
}

// The characters of a text as a set of 64 bits, letter case ignored: one
// bit for each folded ASCII letter and digit and for ".", the other
// characters sharing the rest. A glob can match a name only if the set of
// its plain characters is within the name's set: one comparison rules out
// most globs for most names.
quint64 characterBit(QChar c)
{
    const char16_t u = folded(c);
    if (u >= u'a' && u <= u'z')
        return quint64(1) << (u - u'a');
    if (u >= u'0' && u <= u'9')
        return quint64(1) << (26 + (u - u'0'));
    if (u == u'.')
        return quint64(1) << 36;
    return quint64(1) << (37 + u % 27);
}

quint64 characterSet(QStringView text)
{
    quint64 set = 0;
    for (const QChar c : text)
        set |= characterBit(c);
    return set;
}

// Whether `c` is in the bracket expression that starts at pattern[*pos]
// ("[" already consumed); moves *pos past the closing "]". Letter case is
// ignored. False with *pos = -1 when the expression is not closed.
bool inBracket(QStringView pattern, qsizetype *pos, QChar c)
{
    qsizetype i = *pos;
    bool negate = false;
    if (i < pattern.size() && (pattern[i] == u'!' || pattern[i] == u'^')) {
        negate = true;
        ++i;
    }
    QChar variants[] = {c, QChar(folded(c)), c, c};
    if (c.unicode() >= 0x80) {
        variants[2] = c.toUpper();
        variants[3] = c.toLower();
    } else if (c.unicode() >= u'a' && c.unicode() <= u'z') {
        variants[2] = QChar(char16_t(c.unicode() - (u'a' - u'A')));
    }
    bool found = false;
    bool first = true;
    while (i < pattern.size() && (first || pattern[i] != u']')) {
        first = false;
        const QChar low = pattern[i];
        QChar high = low;
        if (i + 2 < pattern.size() && pattern[i + 1] == u'-' && pattern[i + 2] != u']') {
            high = pattern[i + 2];
            i += 3;
        } else {
            ++i;
        }
        for (const QChar v : variants)
            found = found || (v >= low && v <= high);
    }
    if (i >= pattern.size()) {
        *pos = -1;
        return false;
    }
    *pos = i + 1;
    return found != negate;
}

// A shell glob match ("*", "?", "[...]") that ignores letter case. Ignoring
// case can only make it match more often than the MIME database does, which
// is the safe direction for its one use below.
bool globMatches(QStringView pattern, QStringView name)
{
    qsizetype p = 0, n = 0;
    qsizetype starP = -1, starN = 0;
    while (n < name.size()) {
        if (p < pattern.size() && pattern[p] == u'*') {
            starP = ++p;
            starN = n;
            continue;
        }
        if (p < pattern.size()) {
            if (pattern[p] == u'?') {
                ++p;
                ++n;
                continue;
            }
            if (pattern[p] == u'[') {
                qsizetype next = p + 1;
                const bool in = inBracket(pattern, &next, name[n]);
                if (next < 0)
                    return true; // a pattern we cannot read: assume it matches
                if (in) {
                    p = next;
                    ++n;
                    continue;
                }
            } else if (sameLetter(pattern[p], name[n])) {
                ++p;
                ++n;
                continue;
            }
        }
        if (starP < 0)
            return false;
        p = starP;
        n = ++starN;
    }
    while (p < pattern.size() && pattern[p] == u'*')
        ++p;
    return p == pattern.size();
}

// QStringView::contains() ignoring case is slow for such short texts.
bool containsIgnoringCase(QStringView text, QStringView piece)
{
    for (qsizetype start = 0; start + piece.size() <= text.size(); ++start) {
        qsizetype i = 0;
        while (i < piece.size() && sameLetter(text[start + i], piece[i]))
            ++i;
        if (i == piece.size())
            return true;
    }
    return false;
}

// The number of characters every match of `pattern` has, or -1 when that
// varies ("*") or the pattern cannot be read.
qsizetype fixedLength(QStringView pattern)
{
    qsizetype length = 0;
    for (qsizetype i = 0; i < pattern.size(); ++i) {
        if (pattern[i] == u'*')
            return -1;
        if (pattern[i] == u'[') {
            qsizetype next = i + 1;
            inBracket(pattern, &next, QChar(u'a'));
            if (next < 0)
                return -1;
            i = next - 1;
        }
        ++length;
    }
    return length;
}

// The glob patterns of the shared MIME database, as update-mime-database
// writes them for every data directory ("weight:type:pattern[:flags]").
QStringList globsOfMimeDirectories()
{
    QStringList patterns;
    const QStringList files = QStandardPaths::locateAll(QStandardPaths::GenericDataLocation,
                                                        QStringLiteral("mime/globs2"));
    for (const QString &fileName : files) {
        QFile file(fileName);
        if (!file.open(QIODevice::ReadOnly))
            continue;
        const QList<QByteArray> lines = file.readAll().split('\n');
        for (const QByteArray &line : lines) {
            if (line.isEmpty() || line.startsWith('#'))
                continue;
            const QList<QByteArray> fields = line.split(':');
            if (fields.size() >= 3)
                patterns.append(QString::fromUtf8(fields.at(2)));
        }
    }
    return patterns;
}

// Looking a name up in the MIME database costs microseconds, too much for a
// directory of 100,000 files. Nearly every name's type is decided by its
// ending alone, through the globs "*.ext": names with the same ending can
// share one look-up. This index knows the globs that do not work that way,
// so the names they might match are looked up one by one:
//  - globs that are not a plain suffix: whole names ("Makefile", "core"),
//    prefixes ("README*"), and other patterns ("*.[1-9]", "*~");
//  - and it lists the suffixes with more than one dot ("*.tar.gz"), which
//    decide by more than the last extension.
class MimeGlobIndex
{
public:
    explicit MimeGlobIndex(const QMimeDatabase &database)
    {
        QStringList patterns = globsOfMimeDirectories();
        if (patterns.isEmpty()) {
            // No data directory holds the database (Qt's own copy is in
            // use): ask the database itself, which is slower.
            for (const QMimeType &type : database.allMimeTypes())
                patterns += type.globPatterns();
        }
        patterns.removeDuplicates();
        for (const QString &pattern : std::as_const(patterns))
            addPattern(pattern);
    }

    // False when a glob other than a plain "*.suffix" might match
    // `fileName`.
    bool onlyPlainSuffixesCanMatch(QStringView fileName) const
    {
        if (fileName.isEmpty())
            return false;
        const quint64 nameSet = characterSet(fileName);
        for (const Glob &glob : m_anyStartAnyLast) {
            if (glob.mightMatch(fileName, nameSet))
                return false;
        }
        // Most such globs end in a letter of their own ("*~", "*,v"): only
        // those that end as the name does are tried.
        const auto byLast = m_anyStartByLastLetter.constFind(folded(fileName.back()));
        if (byLast != m_anyStartByLastLetter.cend()) {
            for (const Glob &glob : byLast.value()) {
                if (glob.mightMatch(fileName, nameSet))
                    return false;
            }
        }
        const auto byFirst = m_byFirstLetter.constFind(folded(fileName.front()));
        if (byFirst != m_byFirstLetter.cend()) {
            for (const Glob &glob : byFirst.value()) {
                if (glob.mightMatch(fileName, nameSet))
                    return false;
            }
        }
        return true;
    }

    // The plain suffixes with more than one dot (".tar.gz") that end in
    // `extension`, letter case ignored.
    QList<QString> longSuffixesEndingIn(QStringView extension) const
    {
        return m_longSuffixesByLastExtension.value(extension.toString().toCaseFolded());
    }

private:
    struct Glob
    {
        QString pattern;
        // Matches have this many characters, or -1 ("*" in the pattern).
        qsizetype length = -1;
        // "*" followed by a pattern of fixed length `tailLength` ("*~",
        // "*.[1-9]"): only the end of a name can match, no search needed.
        QString tail;
        qsizetype tailLength = -1;
        // The last character when it is no wildcard, and the longest run of
        // plain characters: quick tests that rule most names out.
        QChar last;
        QString literalRun;
        // characterSet() of the characters outside wildcards and brackets.
        quint64 plainCharacters = 0;

        // `nameSet` is characterSet(name).
        bool mightMatch(QStringView name, quint64 nameSet) const
        {
            if ((plainCharacters & ~nameSet) != 0)
                return false;
            if (!last.isNull() && !sameLetter(name.back(), last))
                return false;
            if (length >= 0)
                return name.size() == length && globMatches(pattern, name);
            if (tailLength >= 0)
                return name.size() >= tailLength && globMatches(tail, name.last(tailLength));
            if (!literalRun.isEmpty() && !containsIgnoringCase(name, literalRun))
                return false;
            return globMatches(pattern, name);
        }
    };

    // The longest piece of `pattern` outside wildcards and brackets.
    static QString longestLiteralRun(QStringView pattern)
    {
        QStringView longest;
        qsizetype start = 0;
        for (qsizetype i = 0; i <= pattern.size(); ++i) {
            if (i == pattern.size() || isWildcard(pattern[i])) {
                if (i - start > longest.size())
                    longest = pattern.sliced(start, i - start);
                if (i < pattern.size() && pattern[i] == u'[') {
                    const qsizetype close = pattern.indexOf(u']', i + 2);
                    if (close < 0)
                        return {};
                    i = close;
                }
                start = i + 1;
            }
        }
        return longest.toString();
    }

    // characterSet() of the characters of `pattern` outside wildcards and
    // brackets: every match holds them.
    static quint64 plainCharacterSet(QStringView pattern)
    {
        quint64 set = 0;
        for (qsizetype i = 0; i < pattern.size(); ++i) {
            if (pattern[i] == u'[') {
                // As inBracket() reads it: a "!" or "^" first, then a "]"
                // right after the opening is a character of the set.
                qsizetype first = i + 1;
                if (first < pattern.size() && (pattern[first] == u'!' || pattern[first] == u'^'))
                    ++first;
                const qsizetype close = pattern.indexOf(u']', first + 1);
                if (close < 0)
                    return 0; // never closed: ask nothing of the name
                i = close;
                continue;
            }
            if (!isWildcard(pattern[i]))
                set |= characterBit(pattern[i]);
        }
        return set;
    }

    void addPattern(const QString &pattern)
    {
        if (pattern.isEmpty() || pattern.startsWith(QLatin1String("__NOGLOBS__")))
            return;
        const QStringView rest = QStringView(pattern).sliced(1);
        if (pattern.startsWith(QLatin1String("*.")) && std::none_of(rest.begin(), rest.end(), isWildcard)) {
            if (rest.lastIndexOf(u'.') > 0) {
                const QString last = rest.sliced(rest.lastIndexOf(u'.') + 1).toString().toCaseFolded();
                m_longSuffixesByLastExtension[last].append(rest.toString());
            }
            return;
        }
        Glob glob;
        glob.pattern = pattern;
        glob.length = fixedLength(pattern);
        if (pattern.front() == u'*' && fixedLength(rest) >= 0) {
            glob.tail = rest.toString();
            glob.tailLength = fixedLength(rest);
        }
        if (!isWildcard(pattern.back()) && pattern.back() != u']')
            glob.last = pattern.back();
        glob.literalRun = longestLiteralRun(pattern);
        glob.plainCharacters = plainCharacterSet(pattern);
        if (isWildcard(pattern.front()) && glob.last.isNull())
            m_anyStartAnyLast.append(glob);
        else if (isWildcard(pattern.front()))
            m_anyStartByLastLetter[folded(glob.last)].append(glob);
        else
            m_byFirstLetter[folded(pattern.front())].append(glob);
    }

    // Globs that start with a wildcard: by the folded last letter they
    // insist on, and those whose last letter may be any.
    QHash<char16_t, QList<Glob>> m_anyStartByLastLetter;
    QList<Glob> m_anyStartAnyLast;
    QHash<char16_t, QList<Glob>> m_byFirstLetter;
    QHash<QString, QList<QString>> m_longSuffixesByLastExtension;
};

// The MIME type a file name suggests, picked the way QMimeDatabase's
// mimeTypeForFile() picks among types that claim a name equally: the first
// by name, so the choice is the same on every listing. Empty when no glob
// knows the name.
QString mimeNameForFileName(const QMimeDatabase &database, QStringView fileName)
{
    const QList<QMimeType> matches = database.mimeTypesForFileName(fileName.toString());
    QString best;
    for (const QMimeType &type : matches) {
        const QString name = type.name();
        if (best.isEmpty() || name < best)
            best = name;
    }
    return best;
}

// What a type number stands for: a MIME type, or a name no glob knows, with
// the type name made from its extension.
struct NameType
{
    QString mimeName; // empty for an unknown type
    QString unknownTypeName;
};

// The types of file names as numbers, for any thread: the listing's workers
// type the names they read, and the GUI thread turns a number into a type
// name and an icon once per type (ShellTypeCache). Looking a name up in the
// MIME database costs microseconds, too much for a directory of 100,000
// files; nearly every name's type is decided by its ending alone, so names
// with the same exact ending share one look-up, and the few names that
// other globs may match (MimeGlobIndex) are looked up one by one.
//
// The glob index is made once and only read afterwards; the tables of
// endings and names are shared under a lock, and each thread keeps the
// endings it looked up last, found by comparing a few short texts: a
// directory holds few kinds of files, so a name costs no lock.
class NameTypes
{
public:
    // Never destroyed: a worker of an abandoned listing may still type a
    // name after the statics are gone.
    static NameTypes &instance()
    {
        static auto *types = new NameTypes;
        return *types;
    }

    int typeOf(QStringView fileName)
    {
        const qsizetype dot = fileName.lastIndexOf(u'.');
        // A name that starts with its only "." has no extension but is still
        // seen by the "*.ext" globs; one ending in "." has none either: such
        // rare names are looked up one by one.
        if (dot == 0 || dot == fileName.size() - 1 || !globs().onlyPlainSuffixesCanMatch(fileName))
            return nameByName(fileName);
        if (dot < 0) {
            // Every glob that could match a name without a "." has been
            // ruled out: the type is unknown.
            return m_noExtension;
        }
        // Only plain suffixes can match, and those the name ends with are
        // all endings of the longest one: names with the same exact ending
        // (".txt", or ".tar.gz" where such a suffix matches) share a type.
        // The ending is kept in its letter case: "*.C" and "*.c" differ.
        const QStringView extension = fileName.sliced(dot);
        RecentEndings &recent = recentEndings;
        RecentEnding *entry = recent.find(extension);
        if (!entry)
            entry = &recent.add(extension, ending(extension));
        qsizetype longest = 0;
        for (const QString &suffix : std::as_const(entry->longSuffixes)) {
            if (suffix.size() > longest && fileName.endsWith(suffix, Qt::CaseInsensitive))
                longest = suffix.size();
        }
        if (longest > 0) {
            // A many-dot ending has a table of its own; the thread keeps the
            // last one met with this ending, so that a folder of ".tar.gz"
            // files takes no lock and makes no text per name.
            const QStringView longEnding = fileName.last(longest);
            if (entry->longType >= 0 && entry->longEnding == longEnding)
                return entry->longType;
            const QString key = longEnding.toString();
            int type;
            {
                const std::lock_guard locker(m_mutex);
                auto known = m_byLongEnding.constFind(key);
                if (known == m_byLongEnding.cend())
                    known = m_byLongEnding.insert(key, databaseLookUpLocked(fileName));
                type = known.value();
            }
            entry->longEnding.resize(0); // keeps the buffer
            entry->longEnding.append(longEnding);
            entry->longType = type;
            return type;
        }
        if (entry->type < 0)
            entry->type = endingType(extension, fileName);
        return entry->type;
    }

    // The type of a name without an extension that no glob matches.
    int noExtension() const { return m_noExtension; }

    NameType type(int number)
    {
        const std::lock_guard locker(m_mutex);
        if (number < 0 || std::size_t(number) >= m_types.size())
            return NameType{QString(), QStringLiteral("File")};
        return m_types[std::size_t(number)];
    }

private:
    NameTypes()
    {
        const std::lock_guard locker(m_mutex);
        m_noExtension = numberLocked(NameType{QString(), QStringLiteral("File")});
    }

    // Read at the first file name typed, not at start-up: the folder
    // information taken at start needs no globs. Any thread may be first.
    const MimeGlobIndex &globs()
    {
        static const MimeGlobIndex index{QMimeDatabase()};
        return index;
    }

    struct Ending
    {
        QList<QString> longSuffixes;
        int type = -1; // of names that end in no longer suffix; -1 until needed
    };
    struct RecentEnding
    {
        QString text;
        QList<QString> longSuffixes;
        int type = -1;
        // The many-dot ending met last among names with this ending, and
        // its type (-1: none yet).
        QString longEnding;
        int longType = -1;
    };
    // The endings this thread looked up last: each has two places, picked
    // from its length and letters, and the newer of the two endings met
    // there is kept in the first. A folder with a dozen kinds of files
    // keeps them all (eight endings kept in turn lost one at nearly every
    // name of a folder with nine, and each loss cost a look-up under the
    // lock).
    struct RecentEndings
    {
        static constexpr std::size_t Places = 64;
        std::array<RecentEnding, Places> entries;
        static std::size_t placeOf(QStringView ending)
        {
            quint64 key = quint64(ending.size()) | quint64(ending.back().unicode()) << 8;
            if (ending.size() > 1)
                key |= quint64(ending[1].unicode()) << 24;
            if (ending.size() > 2)
                key |= quint64(ending[2].unicode()) << 40;
            return std::size_t((key * 0x9E3779B97F4A7C15ull) >> 58) & ~std::size_t(1);
        }
        RecentEnding *find(QStringView ending)
        {
            const std::size_t place = placeOf(ending);
            for (std::size_t i = place; i < place + 2; ++i) {
                if (!entries[i].text.isEmpty() && entries[i].text == ending)
                    return &entries[i];
            }
            return nullptr;
        }
        RecentEnding &add(QStringView ending, const Ending &known)
        {
            const std::size_t place = placeOf(ending);
            std::swap(entries[place], entries[place + 1]);
            RecentEnding &entry = entries[place];
            entry.text.resize(0); // keeps the buffer
            entry.text.append(ending);
            entry.longSuffixes = known.longSuffixes;
            entry.type = known.type;
            entry.longType = -1;
            return entry;
        }
    };
    static thread_local RecentEndings recentEndings;

    Ending ending(QStringView extension)
    {
        const QString key = extension.toString();
        const std::lock_guard locker(m_mutex);
        auto found = m_byExtension.constFind(key);
        if (found == m_byExtension.cend())
            found = m_byExtension.insert(key, Ending{globs().longSuffixesEndingIn(extension.sliced(1)), -1});
        return found.value();
    }

    // The type of the names that end in `extension` and in no longer
    // suffix, learnt from the first such name, `fileName`.
    int endingType(QStringView extension, QStringView fileName)
    {
        const QString key = extension.toString();
        const std::lock_guard locker(m_mutex);
        Ending &known = m_byExtension[key];
        if (known.type < 0)
            known.type = databaseLookUpLocked(fileName);
        return known.type;
    }

    // Names that must be looked up one by one are remembered by their whole
    // name, so listing the same directory again (or the Makefile of every
    // directory of a search) asks the database once. The table is bounded.
    int nameByName(QStringView fileName)
    {
        const QString name = fileName.toString();
        const std::lock_guard locker(m_mutex);
        const auto known = m_byName.constFind(name);
        if (known != m_byName.cend())
            return known.value();
        if (m_byName.size() >= MaxNamesRemembered)
            m_byName.clear();
        return m_byName.insert(name, databaseLookUpLocked(fileName)).value();
    }

    int databaseLookUpLocked(QStringView fileName)
    {
        const QString mimeName = mimeNameForFileName(m_database, fileName);
        if (!mimeName.isEmpty())
            return numberLocked(NameType{mimeName, QString()});
        // No glob knows the name: the generic icon, a name made from the
        // extension.
        return numberLocked(NameType{QString(), unknownTypeName(fileName)});
    }

    int numberLocked(const NameType &type)
    {
        // An unknown type is told by its type name, which no MIME type's
        // name can be ("/" separates a MIME type's two parts).
        const QString key = type.mimeName.isEmpty() ? type.unknownTypeName : type.mimeName;
        const auto known = m_numbers.constFind(key);
        if (known != m_numbers.cend())
            return known.value();
        const int number = int(m_types.size());
        m_types.push_back(type);
        m_numbers.insert(key, number);
        return number;
    }

    static constexpr qsizetype MaxNamesRemembered = 20000;
    QMimeDatabase m_database; // thread-safe: Qt's database has its own lock
    std::mutex m_mutex;
    QHash<QString, Ending> m_byExtension;
    QHash<QString, int> m_byLongEnding;
    QHash<QString, int> m_byName;
    std::vector<NameType> m_types;
    QHash<QString, int> m_numbers; // by MIME type name, or unknown type name
    int m_noExtension = -1;
};

thread_local NameTypes::RecentEndings NameTypes::recentEndings;

} // namespace

QString kindMimeType(FileKind kind)
{
    switch (kind) {
    case FileKind::SymbolicLink:
        return QStringLiteral("inode/symlink");
    case FileKind::Fifo:
        return QStringLiteral("inode/fifo");
    case FileKind::Socket:
        return QStringLiteral("inode/socket");
    case FileKind::BlockDevice:
        return QStringLiteral("inode/blockdevice");
    case FileKind::CharacterDevice:
        return QStringLiteral("inode/chardevice");
    case FileKind::Directory:
        return QStringLiteral("inode/directory");
    case FileKind::Regular:
        break;
    }
    return QString();
}

namespace {

bool isSpecialKind(FileKind kind)
{
    return kind != FileKind::Regular && kind != FileKind::Directory;
}

// Pictures for the kinds of entries the icon theme has no icon for, so that
// none of them looks like a plain file: a pipe for a FIFO, a plug for a
// socket, a chip for a device, a broken chain link for a link that leads
// nowhere. Drawn in 16 and 32 pixels.
QIcon drawnKindIcon(FileKind kind)
{
    QIcon icon;
    for (const int size : {SystemImageList::SmallIconSize, SystemImageList::LargeIconSize}) {
        QPixmap pixmap(size, size);
        pixmap.fill(Qt::transparent);
        QPainter p(&pixmap);
        p.setRenderHint(QPainter::Antialiasing);
        p.scale(size / 16.0, size / 16.0); // drawn on a 16 x 16 grid
        const QColor outline(0x50, 0x50, 0x50);
        p.setPen(QPen(outline, 1));
        switch (kind) {
        case FileKind::Fifo:
            p.setBrush(QColor(0x8f, 0xb8, 0xde));
            p.drawRect(QRectF(1.5, 5.5, 13, 5));
            p.setBrush(QColor(0x5a, 0x8c, 0xbf));
            p.drawRect(QRectF(0.5, 4.5, 2, 7));
            p.drawRect(QRectF(13.5, 4.5, 2, 7));
            p.drawLine(QPointF(5, 8), QPointF(11, 8));
            p.drawLine(QPointF(9, 6.5), QPointF(11, 8));
            p.drawLine(QPointF(9, 9.5), QPointF(11, 8));
            break;
        case FileKind::Socket:
            p.setBrush(QColor(0xe0, 0xc0, 0x70));
            p.drawEllipse(QRectF(2.5, 2.5, 11, 11));
            p.setBrush(outline);
            p.drawRect(QRectF(5.5, 6.5, 1, 3));
            p.drawRect(QRectF(9.5, 6.5, 1, 3));
            break;
        case FileKind::BlockDevice:
        case FileKind::CharacterDevice:
            p.setBrush(QColor(0x60, 0x60, 0x60));
            p.drawRect(QRectF(3.5, 3.5, 9, 9));
            for (int pin = 0; pin < 3; ++pin) {
                const qreal at = 5 + pin * 3;
                p.drawLine(QPointF(1, at), QPointF(3, at));
                p.drawLine(QPointF(13, at), QPointF(15, at));
            }
            p.setPen(QPen(QColor(0xf0, 0xf0, 0xf0), 1));
            if (kind == FileKind::BlockDevice) {
                p.drawRect(QRectF(6, 6, 4, 4));
            } else {
                for (int line = 0; line < 3; ++line)
                    p.drawLine(QPointF(5.5, 6 + line * 2), QPointF(10.5, 6 + line * 2));
            }
            break;
        default: {
            // Two chain links pulled apart.
            p.setBrush(Qt::NoBrush);
            p.setPen(QPen(outline, 1.5));
            p.drawRoundedRect(QRectF(1.5, 4.5, 6, 4), 2, 2);
            p.drawRoundedRect(QRectF(8.5, 7.5, 6, 4), 2, 2);
            p.setPen(QPen(QColor(0xc0, 0x30, 0x30), 1.5));
            p.drawLine(QPointF(7, 12), QPointF(9, 14));
            p.drawLine(QPointF(7, 2), QPointF(9, 4));
            break;
        }
        }
        p.end();
        icon.addPixmap(pixmap);
    }
    return icon;
}

class ShellTypeCache
{
public:
    static ShellTypeCache &instance()
    {
        static ShellTypeCache cache;
        return cache;
    }

    // Type name and icon of a file name, decided from the name alone.
    const TypeInfo &lookUp(QStringView fileName)
    {
        // The file list asks twice in a row for the same name (icon, then
        // the Type column): the second time costs a comparison.
        if (m_lastType >= 0 && fileName == m_lastName)
            return ofType(m_lastType);
        m_lastType = -1;
        m_lastName.resize(0); // keeps the buffer: no allocation per name
        m_lastName.append(fileName);
        m_lastType = NameTypes::instance().typeOf(fileName);
        return ofType(m_lastType);
    }

    // Type name and icon of the type number `type` (fileNameType()): taken
    // once per type.
    const TypeInfo &ofType(int type)
    {
        if (type < 0)
            type = NameTypes::instance().noExtension();
        if (std::size_t(type) >= m_byNumber.size())
            m_byNumber.resize(std::size_t(type) + 1);
        std::optional<TypeInfo> &info = m_byNumber[std::size_t(type)];
        if (!info) {
            const NameType named = NameTypes::instance().type(type);
            if (named.mimeName.isEmpty()) {
                TypeInfo unknown = unknownType();
                unknown.typeName = named.unknownTypeName;
                info = unknown;
            } else {
                info = infoOf(m_database.mimeTypeForName(named.mimeName));
            }
        }
        return *info;
    }

    // Type name and icon of a kind of entry that is neither a file nor a
    // folder, from the MIME database's inode types.
    const TypeInfo &special(FileKind kind)
    {
        TypeInfo &info = m_special[size_t(kind)];
        if (info.iconIndex < 0) {
            const QMimeType type = m_database.mimeTypeForName(kindMimeType(kind));
            info.typeName = type.isValid() ? type.comment() : kindMimeType(kind);
            const QString iconName = type.isValid() ? type.iconName() : QString();
            SystemImageList &icons = SystemImageList::instance();
            if (!iconName.isEmpty() && mayHaveThemeIcon(iconName) && !QIcon::fromTheme(iconName).isNull())
                info.iconIndex = icons.indexForIconName(iconName);
            else
                info.iconIndex = icons.indexForMadeIcon(QStringLiteral("drawn:") + kindMimeType(kind),
                                                        [kind] { return drawnKindIcon(kind); });
        }
        return info;
    }

    const TypeInfo &directory()
    {
        if (m_directory.iconIndex < 0) {
            m_directory.iconIndex = SystemImageList::instance().indexForIconName(QStringLiteral("folder"),
                                                                               QStringLiteral("inode-directory"));
            m_directory.typeName = m_database.mimeTypeForName(QStringLiteral("inode/directory")).comment();
        }
        return m_directory;
    }

private:
    ShellTypeCache() = default;

    const TypeInfo &unknownType()
    {
        if (m_unknown.iconIndex < 0)
            m_unknown = infoOf(m_database.mimeTypeForName(QStringLiteral("application/octet-stream")));
        return m_unknown;
    }

    const TypeInfo &infoOf(const QMimeType &type)
    {
        const QString name = type.name();
        auto it = m_byMimeName.find(name);
        if (it == m_byMimeName.end()) {
            TypeInfo info;
            info.typeName = type.comment();
            info.iconIndex = SystemImageList::instance().indexForIconName(type.iconName(), type.genericIconName());
            it = m_byMimeName.insert(name, info);
        }
        return it.value();
    }

    QMimeDatabase m_database;
    QHash<QString, TypeInfo> m_byMimeName;
    // By type number: a vector, since the numbers are few and dense.
    std::vector<std::optional<TypeInfo>> m_byNumber;
    TypeInfo m_unknown;
    TypeInfo m_directory;
    std::array<TypeInfo, size_t(FileKind::CharacterDevice) + 1> m_special{};
    QString m_lastName;
    int m_lastType = -1; // of m_lastName; -1 while none
};

// What a listing shows of an entry with the display name `displayName`, of
// the type `type`.
ShellFileInfo shellInfoOf(QString displayName, const TypeInfo &type)
{
    ShellFileInfo info;
    info.displayName = std::move(displayName);
    info.iconIndex = type.iconIndex;
    info.typeName = type.typeName;
    return info;
}

} // namespace

ShellFileInfo fileShellInfo(const QString &path)
{
    const QStringView fileName = fileNamePart(path);
    return shellInfoOf(displayText(fileName), ShellTypeCache::instance().lookUp(fileName));
}

ShellFileInfo fileNameShellInfo(const QString &fileName)
{
    // The display name shares the name's text unless it holds bytes that
    // are not UTF-8.
    return shellInfoOf(displayText(fileName), ShellTypeCache::instance().lookUp(fileName));
}

ShellFileInfo directoryShellInfo(const QString &path)
{
    QStringView name(path);
    while (name.size() > 1 && name.endsWith(u'/'))
        name.chop(1);
    if (name != u"/")
        name = fileNamePart(name);
    return shellInfoOf(displayText(name), ShellTypeCache::instance().directory());
}

int fileNameType(QStringView fileName)
{
    return NameTypes::instance().typeOf(fileName);
}

int entryNameType(QStringView decodedName, const FindData &data)
{
    if (data.isDirectory() || isSpecialKind(data.kind))
        return -1;
    return NameTypes::instance().typeOf(decodedName);
}

ShellFileInfo fileTypeShellInfo(const QString &fileName, int type)
{
    if (type < 0)
        return fileNameShellInfo(fileName);
    return shellInfoOf(displayText(fileName), ShellTypeCache::instance().ofType(type));
}

int fileTypeIconIndex(const QString &fileName, int type)
{
    if (type < 0)
        return fileNameShellInfo(fileName).iconIndex;
    return ShellTypeCache::instance().ofType(type).iconIndex;
}

QString entryTypeNameOfType(const QString &fileName, int nameType, const FindData &data)
{
    if (nameType < 0 || data.isDirectory() || isSpecialKind(data.kind))
        return entryTypeName(fileName, data);
    return ShellTypeCache::instance().ofType(nameType).typeName;
}

QString typeNameForFileName(const QString &fileName)
{
    return ShellTypeCache::instance().lookUp(fileNamePart(fileName)).typeName;
}

QString entryTypeName(const QString &fileName, const FindData &data)
{
    if (data.isDirectory())
        return FolderShellInfo().typeName;
    if (isSpecialKind(data.kind))
        return ShellTypeCache::instance().special(data.kind).typeName;
    return ShellTypeCache::instance().lookUp(fileNamePart(fileName)).typeName;
}

int entryIconIndex(int nameIconIndex, const FindData &data)
{
    // Files and folders that are not links keep the icon they have: the
    // common case costs two tests.
    int index = nameIconIndex;
    if (isSpecialKind(data.kind))
        index = ShellTypeCache::instance().special(data.kind).iconIndex;
    if (data.isLink && data.kind != FileKind::SymbolicLink)
        index = SystemImageList::instance().linkedIconIndex(index);
    return index;
}

const ShellFileInfo &FolderShellInfo()
{
    static const ShellFileInfo info = directoryShellInfo(QStringLiteral("/"));
    return info;
}

} // namespace platform
