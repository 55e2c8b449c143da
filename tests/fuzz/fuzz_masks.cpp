// Masks: the parser and the matcher against the plain rule, written out here
// again without any of the matcher's short cuts (the "*" and "*.*" shortcut,
// ASCII folding on the fly, the early rejection by the first characters, the
// direct search for a run between two stars, the suffix test at the end).
//
// The plain rule: a mask text is split at ";" and ","; each piece, trimmed of
// blanks and control characters, is a pattern, folded to lower case and case
// folded unless matching is case-sensitive; with word expansion a pattern
// without "." becomes "*word*" (no wildcard) or gets a final "*". A name
// matches a list when it is empty or matches any pattern; it matches a
// pattern when the pattern is "*" or "*.*" (both take every name), when a
// pattern without wildcards equals it (exact matching) or occurs in it, or
// when the folded name can be split so that each "*" takes any run of
// characters and each "?" exactly one character (a surrogate pair is one).
//
// The fuzzer's bytes pick characters from a small alphabet with the awkward
// cases in it: letter case, "ß", "İ" (which lower-cases to two characters),
// the three sigmas, the Kelvin sign, a character beyond U+FFFF, an escaped
// byte of a name that is not UTF-8, a decomposed accent, blanks and the
// separators.

#include "FuzzInput.h"

#include "filelist/core/MaskMatch.h"

#include <QString>
#include <QStringList>

#include <algorithm>
#include <vector>

namespace {

const QString &alphabet(uchar byte)
{
    static const QStringList letters{
        QStringLiteral("a"),  QStringLiteral("b"),  QStringLiteral("A"),      QStringLiteral("B"),
        QStringLiteral("."),  QStringLiteral("*"),  QStringLiteral("?"),      QStringLiteral(";"),
        QStringLiteral(","),  QStringLiteral(" "),  QStringLiteral("\t"),     QStringLiteral("x"),
        QStringLiteral("k"),  QStringLiteral("\u212A"), QStringLiteral("\u00DF"), QStringLiteral("\u0130"),
        QStringLiteral("\u03A3"), QStringLiteral("\u03C2"), QStringLiteral("\u03C3"), QStringLiteral("\U0001F600"),
        QStringLiteral("\xDCE9"), QStringLiteral("\u00E9"), QStringLiteral("e\u0301"), QStringLiteral("t"),
    };
    return letters[byte % letters.size()];
}

QString textOf(const QByteArray &bytes, qsizetype limit)
{
    QString text;
    for (qsizetype i = 0; i < bytes.size() && i < limit; ++i)
        text += alphabet(uchar(bytes[i]));
    return text;
}

bool isWildcard(QChar c)
{
    return c == QLatin1Char('*') || c == QLatin1Char('?');
}

QString fold(const QString &text, bool caseSensitive)
{
    return caseSensitive ? text : text.toLower().toCaseFolded();
}

QStringList plainParse(const QString &text, bool expandWords, bool caseSensitive)
{
    if (text.isEmpty())
        return {QStringLiteral("*")};
    QString pieces = text;
    pieces.replace(QLatin1Char(','), QLatin1Char(';'));
    if (!pieces.endsWith(QLatin1Char(';')))
        pieces += QLatin1Char(';');
    QStringList list = pieces.split(QLatin1Char(';'));
    list.removeLast(); // the text ends in ";": nothing follows the last one
    for (QString &pattern : list) {
        qsizetype begin = 0;
        qsizetype end = pattern.size();
        while (begin < end && pattern[begin].unicode() <= 32)
            ++begin;
        while (end > begin && pattern[end - 1].unicode() <= 32)
            --end;
        pattern = fold(pattern.mid(begin, end - begin), caseSensitive);
        if (expandWords && !pattern.contains(QLatin1Char('.'))) {
            if (std::none_of(pattern.cbegin(), pattern.cend(), isWildcard))
                pattern = QLatin1Char('*') + pattern + QLatin1Char('*');
            else if (!pattern.endsWith(QLatin1Char('*')))
                pattern += QLatin1Char('*');
        }
    }
    return list;
}

// The characters of a text: a surrogate pair is one, any other unit is one
// (an escaped byte is a lone surrogate).
std::vector<char32_t> characters(const QString &text)
{
    std::vector<char32_t> out;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t c = text[i].unicode();
        if (QChar::isHighSurrogate(c) && i + 1 < text.size() && QChar::isLowSurrogate(text[i + 1].unicode())) {
            out.push_back(QChar::surrogateToUcs4(c, text[i + 1].unicode()));
            ++i;
        } else {
            out.push_back(c);
        }
    }
    return out;
}

// Every split tried: reachable[j] says whether the pattern read so far can
// take exactly the first j characters of the name.
bool plainGlob(const QString &name, const QString &pattern)
{
    const std::vector<char32_t> n = characters(name);
    const std::vector<char32_t> p = characters(pattern);
    std::vector<char> reachable(n.size() + 1, 0);
    reachable[0] = 1;
    for (const char32_t c : p) {
        std::vector<char> next(n.size() + 1, 0);
        if (c == U'*') {
            char any = 0;
            for (size_t j = 0; j <= n.size(); ++j) {
                any = any || reachable[j];
                next[j] = any;
            }
        } else {
            for (size_t j = 1; j <= n.size(); ++j)
                next[j] = reachable[j - 1] && (c == U'?' || n[j - 1] == c);
        }
        reachable.swap(next);
    }
    return reachable[n.size()];
}

bool plainMatch(const QString &name, const QString &pattern, bool exactMatch)
{
    if (pattern == QLatin1String("*") || pattern == QLatin1String("*.*"))
        return true;
    if (std::none_of(pattern.cbegin(), pattern.cend(), isWildcard))
        return exactMatch ? name == pattern : !pattern.isEmpty() && name.contains(pattern);
    return plainGlob(name, pattern);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    FuzzInput input(data, size);
    const uchar flags = input.takeByte();
    const bool expandWords = flags & 1;
    const bool caseSensitive = flags & 2;
    const bool exactMatch = flags & 4;
    // Kept short: the plain rule takes name length times pattern length steps.
    const QString maskText = textOf(input.takeUntil('\xff'), 200);
    const QString name = textOf(input.takeRest(), 80);

    QStringList list;
    ParseMask(maskText, list, expandWords, caseSensitive);
    QStringList parsed = list;
    QStringList expected = plainParse(maskText, expandWords, caseSensitive);
    std::sort(parsed.begin(), parsed.end());
    std::sort(expected.begin(), expected.end());
    FUZZ_CHECK(parsed == expected); // the same patterns, whatever their order

    const QString folded = fold(name, caseSensitive);
    bool anyPlain = name.isEmpty();
    for (const QString &pattern : list) {
        const bool plain = plainMatch(folded, pattern, exactMatch);
        FUZZ_CHECK(MatchWildcard(folded, pattern, exactMatch) == plain);
        anyPlain = anyPlain || plain;
    }
    FUZZ_CHECK(MatchPatterns(name, list, exactMatch, caseSensitive) == anyPlain);
    return 0;
}
