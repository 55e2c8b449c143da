#include "ShellInfo.h"

#include <algorithm>
#include <array>
#include <optional>
#include <utility>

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

QString inodeTypeName(FileKind kind)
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
        if (m_lastValid && fileName == m_lastName)
            return m_last;
        m_lastValid = false;
        m_lastName.resize(0); // keeps the buffer: no allocation per name
        m_lastName.append(fileName);
        m_last = uncachedLookUp(fileName);
        m_lastValid = true;
        return m_last;
    }

    // Type name and icon of a kind of entry that is neither a file nor a
    // folder, from the MIME database's inode types.
    const TypeInfo &special(FileKind kind)
    {
        TypeInfo &info = m_special[size_t(kind)];
        if (info.iconIndex < 0) {
            const QMimeType type = m_database.mimeTypeForName(inodeTypeName(kind));
            info.typeName = type.isValid() ? type.comment() : inodeTypeName(kind);
            const QString iconName = type.isValid() ? type.iconName() : QString();
            SystemImageList &icons = SystemImageList::instance();
            if (!iconName.isEmpty() && mayHaveThemeIcon(iconName) && !QIcon::fromTheme(iconName).isNull())
                info.iconIndex = icons.indexForIconName(iconName);
            else
                info.iconIndex = icons.indexForMadeIcon(QStringLiteral("drawn:") + inodeTypeName(kind),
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

    TypeInfo uncachedLookUp(QStringView fileName)
    {
        const qsizetype dot = fileName.lastIndexOf(u'.');
        // A name that starts with its only "." has no extension but is still
        // seen by the "*.ext" globs; one ending in "." has none either: such
        // rare names are looked up one by one.
        if (dot == 0 || dot == fileName.size() - 1 || !globs().onlyPlainSuffixesCanMatch(fileName))
            return nameByNameLookUp(fileName);
        if (dot < 0) {
            // Every glob that could match a name without a "." has been
            // ruled out: the type is unknown.
            TypeInfo unknown = unknownType();
            unknown.typeName = unknownTypeName(fileName);
            return unknown;
        }
        // Only plain suffixes can match, and those the name ends with are
        // all endings of the longest one: names with the same exact ending
        // (".txt", or ".tar.gz" where such a suffix matches) share a type.
        // The ending is kept in its letter case: "*.C" and "*.c" differ.
        const QStringView extension = fileName.sliced(dot);
        Ending *entry = recentEnding(extension);
        if (!entry) {
            m_key.resize(0);
            m_key.append(extension);
            auto found = m_byExtension.find(m_key);
            if (found == m_byExtension.end()) {
                found = m_byExtension.insert(m_key, Ending{globs().longSuffixesEndingIn(extension.sliced(1)), {}, false});
                m_recent = {}; // the table may have moved its entries
            }
            entry = &found.value();
            m_recent[m_recentNext] = {m_key, entry};
            m_recentNext = (m_recentNext + 1) % m_recent.size();
        }
        qsizetype longest = 0;
        for (const QString &suffix : std::as_const(entry->longSuffixes)) {
            if (suffix.size() > longest && fileName.endsWith(suffix, Qt::CaseInsensitive))
                longest = suffix.size();
        }
        if (longest > 0) {
            // Rare: a many-dot ending has a table of its own.
            const QString ending = fileName.last(longest).toString();
            auto known = m_byLongEnding.constFind(ending);
            if (known == m_byLongEnding.cend())
                known = m_byLongEnding.insert(ending, databaseLookUp(fileName));
            return known.value();
        }
        if (!entry->known) {
            entry->info = databaseLookUp(fileName);
            entry->known = true;
        }
        return entry->info;
    }

    // Names that must be looked up one by one are remembered by their whole
    // name, so listing the same directory again (or the Makefile of every
    // directory of a search) asks the database once. The table is bounded.
    TypeInfo nameByNameLookUp(QStringView fileName)
    {
        const QString name = fileName.toString();
        const auto known = m_byName.constFind(name);
        if (known != m_byName.cend())
            return known.value();
        if (m_byName.size() >= MaxNamesRemembered)
            m_byName.clear();
        return m_byName.insert(name, databaseLookUp(fileName)).value();
    }

    TypeInfo databaseLookUp(QStringView fileName)
    {
        const QList<QMimeType> matches = m_database.mimeTypesForFileName(fileName.toString());
        if (matches.isEmpty()) {
            // No glob knows the name: the generic icon, a name made from
            // the extension.
            TypeInfo unknown = unknownType();
            unknown.typeName = unknownTypeName(fileName);
            return unknown;
        }
        return infoOf(preferred(matches));
    }

    const TypeInfo &unknownType()
    {
        if (m_unknown.iconIndex < 0)
            m_unknown = infoOf(m_database.mimeTypeForName(QStringLiteral("application/octet-stream")));
        return m_unknown;
    }

    // Where several types claim a name equally, the first by name is taken,
    // as QMimeDatabase::mimeTypeForFile() does, so the choice is the same on
    // every listing.
    static const QMimeType &preferred(const QList<QMimeType> &matches)
    {
        const QMimeType *best = &matches.first();
        for (const QMimeType &type : matches) {
            if (type.name() < best->name())
                best = &type;
        }
        return *best;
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
    // Read at the first file name looked up, not at start-up: the folder
    // information taken at start needs no globs.
    const MimeGlobIndex &globs()
    {
        if (!m_globs)
            m_globs.emplace(m_database);
        return *m_globs;
    }
    std::optional<MimeGlobIndex> m_globs;
    QHash<QString, TypeInfo> m_byMimeName;
    // Names ending in one extension (".txt") share the type of the first
    // such name, unless they end in a longer suffix of the database.
    struct Ending
    {
        QList<QString> longSuffixes;
        TypeInfo info;
        bool known = false;
    };
    QHash<QString, Ending> m_byExtension;
    // The endings looked up last, found by comparing a few short texts
    // rather than by hashing: a directory holds few kinds of files.
    std::array<std::pair<QString, Ending *>, 8> m_recent{};
    std::size_t m_recentNext = 0;
    Ending *recentEnding(QStringView ending) const
    {
        for (const auto &[text, entry] : m_recent) {
            if (entry && text == ending)
                return entry;
        }
        return nullptr;
    }
    QHash<QString, TypeInfo> m_byLongEnding;
    static constexpr qsizetype MaxNamesRemembered = 20000;
    QHash<QString, TypeInfo> m_byName;
    QString m_key; // reused, so a look-up allocates nothing
    TypeInfo m_unknown;
    TypeInfo m_directory;
    std::array<TypeInfo, size_t(FileKind::CharacterDevice) + 1> m_special{};
    QString m_lastName;
    TypeInfo m_last;
    bool m_lastValid = false;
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
