#include "MaskMatch.h"

#include "TextOrder_p.h"

#include <algorithm>
#include <cstring>
#include <string_view>
#include <type_traits>

namespace {

bool isWildcard(char16_t c)
{
    return c == u'*' || c == u'?';
}

// Blanks and control characters, dropped from both ends of a pattern.
bool isBlankOrControl(QChar c)
{
    return c.unicode() <= 32;
}

QStringView trimmedPattern(QStringView segment)
{
    qsizetype begin = 0;
    qsizetype end = segment.size();
    while (begin < end && isBlankOrControl(segment[begin]))
        ++begin;
    while (end > begin && isBlankOrControl(segment[end - 1]))
        --end;
    return segment.sliced(begin, end - begin);
}

// A pattern without "." is loosened so that it is not tied to the name's
// ends: a bare word may stand anywhere in the name, a pattern with wildcards
// may be followed by anything.
QString expandedPattern(const QString &pattern)
{
    if (pattern.contains(QLatin1Char('.')))
        return pattern;
    const bool hasWildcard = std::any_of(pattern.cbegin(), pattern.cend(),
                                         [](QChar c) { return isWildcard(c.unicode()); });
    if (!hasWildcard)
        return QLatin1Char('*') + pattern + QLatin1Char('*');
    if (!pattern.endsWith(QLatin1Char('*')))
        return pattern + QLatin1Char('*');
    return pattern;
}

// The number of UTF-16 units of the character that starts at `pos`: a "?"
// stands for one character, also one outside the Basic Multilingual Plane.
qsizetype characterLength(std::u16string_view name, size_t pos)
{
    if (QChar::isHighSurrogate(name[pos]) && pos + 1 < name.size() && QChar::isLowSurrogate(name[pos + 1]))
        return 2;
    return 1;
}

} // namespace

QString FoldCase(const QString &Text, bool CaseSensitive)
{
    // Lower case, then case folding: the folding also makes letters with two
    // small forms (the Greek final sigma) compare equal.
    return CaseSensitive ? Text : Text.toLower().toCaseFolded();
}

bool TakesEveryName(const QStringList &List)
{
    return List.contains(QStringLiteral("*")) || List.contains(QStringLiteral("*.*"));
}

void ParseMask(const QString &Text, QStringList &List, bool ExpandWords, bool CaseSensitive)
{
    List.clear();
    if (Text.isEmpty()) {
        List.append(QStringLiteral("*"));
        return;
    }

    QString text = Text;
    text.replace(QLatin1Char(','), QLatin1Char(';'));
    if (!text.endsWith(QLatin1Char(';')))
        text += QLatin1Char(';');

    // Every piece before a ";" is a pattern, an empty one included, in text
    // order; the text ends in ";", so the piece after the last one is empty
    // and is no pattern.
    const QStringView all(text);
    qsizetype start = 0;
    for (qsizetype semicolon = all.indexOf(u';'); semicolon >= 0; semicolon = all.indexOf(u';', start)) {
        const QStringView segment = trimmedPattern(all.sliced(start, semicolon - start));
        List.append(FoldCase(segment.toString(), CaseSensitive));
        start = semicolon + 1;
    }

    if (ExpandWords) {
        for (QString &pattern : List)
            pattern = expandedPattern(pattern);
    }

    // Equal patterns (by the locale's case-insensitive order) keep their text
    // order, so the result does not depend on the sort algorithm.
    const QCollator &collator = ListCollator();
    std::stable_sort(List.begin(), List.end(),
                     [&collator](const QString &a, const QString &b) { return collator.compare(a, b) < 0; });
}

namespace {

// How a name's characters are seen while matching: as they are, or with ASCII
// letters folded to lower case one by one. For an all-ASCII name the second
// gives what matching its case-folded copy gives, without making the copy.
struct ExactUnits
{
    char16_t operator()(char16_t c) const { return c; }
};
struct AsciiFold
{
    char16_t operator()(char16_t c) const { return char16_t(c - u'A') < 26 ? char16_t(c + 0x20) : c; }
};

template <typename Fold>
bool equalAt(Fold fold, const char16_t *name, std::u16string_view literal)
{
    for (size_t k = 0; k < literal.size(); ++k) {
        if (fold(name[k]) != literal[k])
            return false;
    }
    return true;
}

// The first occurrence of `literal` in `name` at or after `from`, or npos.
template <typename Fold>
size_t findFrom(Fold fold, std::u16string_view name, size_t from, std::u16string_view literal)
{
    if (literal.size() > name.size())
        return std::u16string_view::npos;
    const char16_t first = literal.front();
    const std::u16string_view rest = literal.substr(1);
    const size_t last = name.size() - literal.size();
    if constexpr (std::is_same_v<Fold, AsciiFold>) {
        // In an ASCII name a small letter is found in either case by setting
        // the case bit: one test per character instead of a fold and a test.
        if (first >= u'a' && first <= u'z') {
            for (size_t pos = from; pos <= last; ++pos) {
                if (char16_t(name[pos] | 0x20) == first && equalAt(fold, name.data() + pos + 1, rest))
                    return pos;
            }
            return std::u16string_view::npos;
        }
    }
    for (size_t pos = from; pos <= last; ++pos) {
        if (fold(name[pos]) == first && equalAt(fold, name.data() + pos + 1, rest))
            return pos;
    }
    return std::u16string_view::npos;
}

bool takesEveryName(std::u16string_view pattern)
{
    return pattern == u"*" || pattern == u"*.*";
}

// Does the whole name fit the pattern, "*" taking any run of characters and
// "?" exactly one? Any way of splitting the name counts: "*.txt" takes
// "a.txt.txt". Walks name and pattern once, going back only to the last "*"
// met, one character further each time: at worst name length times pattern
// length steps, never an exponential search.
//
// A run of plain characters after a "*" is found directly: when it ends the
// pattern it must end the name, and when another "*" follows it its first
// occurrence is as good as any later one (the next "*" takes the difference).
template <typename Fold>
bool matchGlob(Fold fold, std::u16string_view name, std::u16string_view pattern)
{
    constexpr size_t noStar = std::u16string_view::npos;
    size_t n = 0;
    size_t p = 0;
    size_t afterStar = noStar; // pattern position just after the last "*"
    size_t starTook = 0;       // name position where that "*" stopped taking
    while (true) {
        if (p < pattern.size() && pattern[p] == u'*') {
            while (p < pattern.size() && pattern[p] == u'*')
                ++p;
            if (p == pattern.size())
                return true;
            size_t runEnd = p;
            while (runEnd < pattern.size() && !isWildcard(pattern[runEnd]))
                ++runEnd;
            const std::u16string_view run = pattern.substr(p, runEnd - p);
            if (runEnd == pattern.size()) {
                return name.size() - n >= run.size()
                       && equalAt(fold, name.data() + (name.size() - run.size()), run);
            }
            if (!run.empty() && pattern[runEnd] == u'*') {
                const size_t found = findFrom(fold, name, n, run);
                if (found == std::u16string_view::npos)
                    return false;
                n = found + run.size();
                p = runEnd;
                afterStar = noStar; // no need to go back past this run
                continue;
            }
            afterStar = p;
            starTook = n;
            continue;
        }
        if (n == name.size())
            break;
        if (p < pattern.size()) {
            const char16_t c = pattern[p];
            if (c == u'?') {
                n += size_t(characterLength(name, n));
                ++p;
                continue;
            }
            if (fold(name[n]) == c) {
                ++n;
                ++p;
                continue;
            }
        }
        if (afterStar == noStar)
            return false;
        // The last "*" takes one more character, and the rest is tried again.
        starTook += size_t(characterLength(name, starTook));
        n = starTook;
        p = afterStar;
    }
    while (p < pattern.size() && pattern[p] == u'*')
        ++p;
    return p == pattern.size();
}

template <typename Fold>
bool matchWildcard(Fold fold, std::u16string_view name, std::u16string_view pattern, bool exactMatch)
{
    // The two commonest masks are decided at once. "*.*" takes every name,
    // also one without a dot (a Makefile, a README): it is the mask of all
    // files, and no other entry of a mask list would show such names.
    if (takesEveryName(pattern))
        return true;

    if (std::none_of(pattern.begin(), pattern.end(), isWildcard)) {
        if (exactMatch)
            return name.size() == pattern.size() && equalAt(fold, name.data(), pattern);
        return !pattern.empty() && findFrom(fold, name, 0, pattern) != std::u16string_view::npos;
    }
    return matchGlob(fold, name, pattern);
}

std::u16string_view units(QStringView text)
{
    return std::u16string_view(text.utf16(), size_t(text.size()));
}

// True when every unit is below 0x80; four units per step.
bool isAscii(std::u16string_view text)
{
    const char16_t *p = text.data();
    size_t n = text.size();
    quint64 seen = 0;
    for (; n >= 4; p += 4, n -= 4) {
        quint64 block;
        std::memcpy(&block, p, sizeof block);
        seen |= block;
    }
    for (; n > 0; ++p, --n)
        seen |= *p;
    return (seen & 0xFF80FF80FF80FF80ULL) == 0;
}

// True when the name's first characters already rule the pattern out: the
// pattern begins with a literal that the name's leading ASCII characters,
// folded, do not begin with. ASCII characters fold alone, so the folded name
// begins the same way and the full match cannot succeed either. Lets most
// names be rejected without reading them to the end.
bool ruledOutByFirstCharacters(std::u16string_view name, std::u16string_view pattern, bool exactMatch)
{
    if (!exactMatch && std::none_of(pattern.begin(), pattern.end(), isWildcard))
        return false; // may occur anywhere in the name
    const AsciiFold fold;
    for (size_t k = 0; k < pattern.size() && k < name.size(); ++k) {
        const char16_t p = pattern[k];
        if (isWildcard(p) || name[k] >= 0x80)
            return false;
        if (fold(name[k]) != p)
            return true;
    }
    return false;
}

template <typename Fold>
bool matchAny(Fold fold, std::u16string_view name, const QStringList &list, bool exactMatch)
{
    for (const QString &pattern : list) {
        if (matchWildcard(fold, name, units(pattern), exactMatch))
            return true;
    }
    return false;
}

} // namespace

bool MatchWildcard(QStringView Name, QStringView Pattern, bool ExactMatch)
{
    return matchWildcard(ExactUnits(), units(Name), units(Pattern), ExactMatch);
}

bool MatchPatterns(const QString &Name, const QStringList &List, bool ExactMatch, bool CaseSensitive)
{
    if (Name.isEmpty())
        return true;

    const std::u16string_view name = units(Name);
    if (CaseSensitive)
        return matchAny(ExactUnits(), name, List, ExactMatch);
    // Called once per directory entry: an ASCII name (the usual case) is
    // folded while it is matched, without a copy. Only a name with other
    // characters goes through FoldCase().
    bool possible = false;
    for (const QString &pattern : List) {
        if (takesEveryName(units(pattern)))
            return true;
        possible = possible || !ruledOutByFirstCharacters(name, units(pattern), ExactMatch);
    }
    if (!possible)
        return false;
    if (isAscii(name))
        return matchAny(AsciiFold(), name, List, ExactMatch);
    const QString folded = FoldCase(Name, false);
    return matchAny(ExactUnits(), units(folded), List, ExactMatch);
}
