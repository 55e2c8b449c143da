#include "MaskMatch.h"

#include "TextOrder_p.h"

#include <algorithm>
#include <cstring>
#include <string_view>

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

// How a name's characters are seen while matching. ExactUnits takes them as
// they are. AsciiFold folds ASCII letters to lower case one by one, as the
// name is read, and notes any other character it meets: as long as it meets
// none, matching this way gives what matching the case-folded copy gives, and
// a name that fails early on its first characters is never read to its end.
struct ExactUnits
{
    char16_t operator()(char16_t c) const { return c; }
};
struct AsciiFold
{
    bool sawNonAscii = false;
    char16_t operator()(char16_t c)
    {
        if (c >= 0x80)
            sawNonAscii = true;
        return char16_t(c - u'A') < 26 ? char16_t(c + 0x20) : c;
    }
};

// Undecided: no match as far as the name was read, but part of it was not
// read, and a non-ASCII character there could lower-case to a longer text
// (U+0130 becomes two units). Only the caller that folds on the fly needs to
// look again; for a name matched as it is, Undecided is no match.
enum class Outcome { NoMatch, Match, Undecided };

template <typename Fold>
bool equalAt(Fold &fold, const char16_t *name, std::u16string_view literal)
{
    for (size_t k = 0; k < literal.size(); ++k) {
        if (fold(name[k]) != literal[k])
            return false;
    }
    return true;
}

// The first occurrence of `literal` in `name` at or after `from`.
template <typename Fold>
size_t findFrom(Fold &fold, std::u16string_view name, size_t from, std::u16string_view literal)
{
    if (literal.size() > name.size())
        return std::u16string_view::npos;
    const char16_t first = literal.front();
    const std::u16string_view rest = literal.substr(1);
    for (size_t last = name.size() - literal.size(), pos = from; pos <= last; ++pos) {
        if (fold(name[pos]) == first && equalAt(fold, name.data() + pos + 1, rest))
            return pos;
    }
    return std::u16string_view::npos;
}

template <typename Fold>
Outcome matchWildcard(Fold &fold, std::u16string_view name, std::u16string_view pattern, bool exactMatch)
{
    // The two commonest masks are decided without walking tokens. Folding
    // never makes or removes a ".".
    if (pattern == u"*")
        return Outcome::Match;
    if (pattern == u"*.*")
        return name.find(u'.') != std::u16string_view::npos ? Outcome::Match : Outcome::NoMatch;

    if (std::none_of(pattern.begin(), pattern.end(), isWildcard)) {
        if (exactMatch) {
            if (name.size() != pattern.size())
                return Outcome::Undecided;
            return equalAt(fold, name.data(), pattern) ? Outcome::Match : Outcome::NoMatch;
        }
        if (pattern.empty())
            return Outcome::NoMatch;
        return findFrom(fold, name, 0, pattern) != std::u16string_view::npos ? Outcome::Match : Outcome::Undecided;
    }

    // Walk the tokens ("*", "?" and runs of other characters) as they are
    // met. A literal after a "*" takes its first occurrence only: later ones
    // are never tried, so "*.txt" does not match "a.txt.txt".
    size_t pos = 0;
    bool starPending = false;
    size_t i = 0;
    while (i < pattern.size()) {
        const char16_t c = pattern[i];
        if (c == u'?') {
            if (pos >= name.size())
                return Outcome::NoMatch;
            fold(name[pos]);
            pos += size_t(characterLength(name, pos));
            ++i;
        } else if (c == u'*') {
            starPending = true;
            ++i;
        } else {
            size_t end = i + 1;
            while (end < pattern.size() && !isWildcard(pattern[end]))
                ++end;
            const std::u16string_view literal = pattern.substr(i, end - i);
            if (starPending) {
                const size_t found = findFrom(fold, name, pos, literal);
                if (found == std::u16string_view::npos)
                    return Outcome::Undecided;
                pos = found + literal.size();
                starPending = false;
            } else {
                if (name.size() - pos < literal.size())
                    return Outcome::Undecided;
                if (!equalAt(fold, name.data() + pos, literal))
                    return Outcome::NoMatch;
                pos += literal.size();
            }
            i = end;
        }
    }
    // Characters left over stay left over when folded.
    return starPending || pos == name.size() ? Outcome::Match : Outcome::NoMatch;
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

} // namespace

bool MatchWildcard(QStringView Name, QStringView Pattern, bool ExactMatch)
{
    ExactUnits asIs;
    return matchWildcard(asIs, units(Name), units(Pattern), ExactMatch) == Outcome::Match;
}

bool MatchPatterns(const QString &Name, const QStringList &List, bool ExactMatch, bool CaseSensitive)
{
    if (Name.isEmpty())
        return true;

    const std::u16string_view name = units(Name);
    if (CaseSensitive) {
        ExactUnits asIs;
        for (const QString &pattern : List) {
            if (matchWildcard(asIs, name, units(pattern), ExactMatch) == Outcome::Match)
                return true;
        }
        return false;
    }

    // Called once per directory entry: an ASCII name (the usual case) is
    // folded while it is matched, without a copy. Only a name with other
    // characters goes through FoldCase().
    AsciiFold fold;
    bool undecided = false;
    for (const QString &pattern : List) {
        const Outcome outcome = matchWildcard(fold, name, units(pattern), ExactMatch);
        if (fold.sawNonAscii)
            break;
        if (outcome == Outcome::Match)
            return true;
        undecided = undecided || outcome == Outcome::Undecided;
    }
    if (!fold.sawNonAscii && (!undecided || isAscii(name)))
        return false;

    const QString folded = FoldCase(Name, false);
    for (const QString &pattern : List) {
        if (MatchWildcard(folded, pattern, ExactMatch))
            return true;
    }
    return false;
}
