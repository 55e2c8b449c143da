#include "MaskMatch.h"

#include "TextOrder_p.h"

#include <algorithm>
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
    return CaseSensitive ? Text : Text.toLower();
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

bool MatchWildcard(QStringView Name, QStringView Pattern, bool ExactMatch)
{
    const std::u16string_view name(Name.utf16(), size_t(Name.size()));
    const std::u16string_view pattern(Pattern.utf16(), size_t(Pattern.size()));

    // The two commonest masks are decided without walking tokens.
    if (pattern == u"*")
        return true;
    if (pattern == u"*.*")
        return name.find(u'.') != std::u16string_view::npos;

    if (std::none_of(pattern.begin(), pattern.end(), isWildcard)) {
        if (ExactMatch)
            return name == pattern;
        return !pattern.empty() && name.find(pattern) != std::u16string_view::npos;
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
                return false;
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
                const size_t found = name.find(literal, pos);
                if (found == std::u16string_view::npos)
                    return false;
                pos = found + literal.size();
                starPending = false;
            } else {
                if (name.size() - pos < literal.size() || name.compare(pos, literal.size(), literal) != 0)
                    return false;
                pos += literal.size();
            }
            i = end;
        }
    }
    return starPending || pos == name.size();
}

bool MatchPatterns(const QString &Name, const QStringList &List, bool ExactMatch, bool CaseSensitive)
{
    if (Name.isEmpty())
        return true;

    // Called once per directory entry: an ASCII name (the usual case) is
    // folded into a buffer on the stack; only others go through toLower().
    constexpr qsizetype StackFoldLimit = 256;
    char16_t buffer[StackFoldLimit];
    QString folded;
    QStringView name;
    if (CaseSensitive) {
        name = Name;
    } else {
        const qsizetype length = Name.size();
        const char16_t *source = QStringView(Name).utf16();
        bool ascii = length <= StackFoldLimit;
        for (qsizetype i = 0; ascii && i < length; ++i) {
            const char16_t c = source[i];
            if (c >= 0x80)
                ascii = false;
            else
                buffer[i] = (c >= u'A' && c <= u'Z') ? char16_t(c + 0x20) : c;
        }
        if (ascii) {
            name = QStringView(buffer, length);
        } else {
            folded = FoldCase(Name, false);
            name = folded;
        }
    }

    for (const QString &pattern : List) {
        if (MatchWildcard(name, pattern, ExactMatch))
            return true;
    }
    return false;
}
