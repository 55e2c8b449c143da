// File name masks: how a mask text becomes patterns, and how names match them.

#include "filelist/core/MaskMatch.h"

#include <QRandomGenerator>
#include <QtTest>

// Qt Test runs each private slot as one test; a slot with a "_data" twin runs once per row that
// the twin adds, and QFETCH reads that row's values by column name.
class tst_Masks : public QObject
{
    Q_OBJECT

private slots:
    void parseMask_data();
    void parseMask();
    void parseMaskKeepsTextOrderOfEqualPatterns_data();
    void parseMaskKeepsTextOrderOfEqualPatterns();
    void foldCase_data();
    void foldCase();
    void matchWildcard_data();
    void matchWildcard();
    void matchWildcardAgreesWithBacktracking();
    void matchPatterns_data();
    void matchPatterns();
    void matchPatternsEmptyName();
    void matchPatternsEmptyList();
    void matchPatternsCaseSensitive();
    void matchPatternsEqualsMatchingFoldedName_data();
    void matchPatternsEqualsMatchingFoldedName();
};

// Each row gives a mask text, the two switches and the exact list ParseMask must leave. Going by
// the rows: segments split on ";" or ",", are trimmed, folded unless case-sensitive, and sorted. A
// dot-less segment gets a trailing "*" unless it already ends in one. A bare word with no wildcard
// also gets a leading "*".
void tst_Masks::parseMask_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("expandWords");
    QTest::addColumn<bool>("caseSensitive");
    QTest::addColumn<QStringList>("stored");

    // The mask setter's own arguments.
    QTest::newRow("empty text") << "" << true << false << QStringList{"*"};
    QTest::newRow("*.*") << "*.*" << true << false << QStringList{"*.*"};
    QTest::newRow("semicolons, folded") << "*.DPR;*.PAS" << true << false << QStringList{"*.dpr", "*.pas"};
    QTest::newRow("comma, sorted") << "*.PAS,*.DPR" << true << false << QStringList{"*.dpr", "*.pas"};
    QTest::newRow("bare word") << "txt" << true << false << QStringList{"*txt*"};
    QTest::newRow("wildcard without dot") << "ab?" << true << false << QStringList{"ab?*"};
    QTest::newRow("leading star without dot") << "*me" << true << false << QStringList{"*me*"};
    QTest::newRow("ends in star") << "read*" << true << false << QStringList{"read*"};
    QTest::newRow("plain name with dot") << "readme.txt" << true << false << QStringList{"readme.txt"};
    // The empty segment before the semicolon expands to "**". Nothing after the last separator
    // counts as a segment, so ";" yields one pattern and ";;" yields two.
    QTest::newRow("lone semicolon") << ";" << true << false << QStringList{"**"};
    QTest::newRow("blanks only") << "   " << true << false << QStringList{"**"};
    QTest::newRow("two empty segments") << ";;" << true << false << QStringList{"**", "**"};
    QTest::newRow("duplicates kept") << "*.txt,*.TXT" << true << false << QStringList{"*.txt", "*.txt"};
    // Spaces, tab, newline and the leading \x01 are trimmed from segment ends, but the trailing
    // \x7f stays part of the pattern. The result is sorted, so "*.cpp\x7f" lands between "*.c" and
    // "*.h".
    QTest::newRow("blanks and controls trimmed")
        << " *.C ;\t*.H\n, \x01*.cpp\x7f" << true << false << QStringList{"*.c", "*.cpp\x7f", "*.h"};
    QTest::newRow("inner blanks kept") << "my notes.txt" << true << false << QStringList{"my notes.txt"};
    QTest::newRow("non-ASCII folded") << "ÉTÉ*.TXT" << true << false << QStringList{"été*.txt"};
    // The expanded empty segment "**" sorts before letters, so it comes first.
    QTest::newRow("empty segment among others") << "b.x;;a.x" << true << false << QStringList{"**", "a.x", "b.x"};

    // The other switches.
    QTest::newRow("no expansion") << "txt;ab?" << false << false << QStringList{"ab?", "txt"};
    // Without expansion, the empty text after "a;" adds nothing.
    QTest::newRow("no expansion, empty segment") << "a;" << false << false << QStringList{"a"};
    // A blank segment before a separator is kept as an empty pattern once trimmed. Compare "a;"
    // above, where nothing follows the separator.
    QTest::newRow("no expansion, blank segment") << " ;a" << false << false << QStringList{"", "a"};
    QTest::newRow("case kept") << "Txt;AB*.C" << true << true << QStringList{"*Txt*", "AB*.C"};
}

// With expandWords on, an empty or blank segment is expanded. With it off, the expected lists show
// how blank and missing segments differ.
void tst_Masks::parseMask()
{
    QFETCH(QString, text);
    QFETCH(bool, expandWords);
    QFETCH(bool, caseSensitive);
    QFETCH(QStringList, stored);

    // The list starts non-empty so the compare also proves ParseMask replaces the list's contents
    // rather than appending to them.
    QStringList list{"left over"};
    ParseMask(text, list, expandWords, caseSensitive);
    QCOMPARE(list, stored);
}

void tst_Masks::parseMaskKeepsTextOrderOfEqualPatterns_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("stored");

    // "a" and "A" are equal to the case-insensitive order: they keep the
    // order in which they were written.
    QTest::newRow("a before A") << "B;a;A" << QStringList{"a", "A", "B"};
    QTest::newRow("A before a") << "B;A;a" << QStringList{"A", "a", "B"};
}

// Case-sensitive parsing keeps "a" and "A" unfolded, and expansion is off so both stay as written.
// The expected order then proves a stable sort on a case-insensitive key.
void tst_Masks::parseMaskKeepsTextOrderOfEqualPatterns()
{
    QFETCH(QString, text);
    QFETCH(QStringList, stored);

    QStringList list;
    ParseMask(text, list, false, true);
    QCOMPARE(list, stored);
}

// FoldCase lower-cases whole Unicode text unless caseSensitive is true, in which case it returns
// the text unchanged.
void tst_Masks::foldCase_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("caseSensitive");
    QTest::addColumn<QString>("folded");

    QTest::newRow("ASCII") << "README.Txt" << false << "readme.txt";
    QTest::newRow("accented capital") << "ÉTÉ" << false << "été";
    QTest::newRow("Greek") << "ΑΒΓ" << false << "αβγ";
    // U+0130 folds to two UTF-16 units, so a folded text can be longer than its input.
    QTest::newRow("dotted capital I grows") << "İ" << false << "i\u0307";
    QTest::newRow("case-sensitive keeps") << "ÉTÉ.Txt" << true << "ÉTÉ.Txt";
}

void tst_Masks::foldCase()
{
    QFETCH(QString, text);
    QFETCH(bool, caseSensitive);
    QFETCH(QString, folded);

    QCOMPARE(FoldCase(text, caseSensitive), folded);
}

// With exactMatch true the pattern must cover the whole name. With it false, per the plain-pattern
// rows, the pattern may match any part of the name.
void tst_Masks::matchWildcard_data()
{
    QTest::addColumn<QString>("pattern");
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("exactMatch");
    QTest::addColumn<bool>("matches");

    QTest::newRow("* any name") << "*" << "anything at all" << true << true;
    QTest::newRow("* empty name") << "*" << "" << true << true;
    QTest::newRow("*.* with dot") << "*.*" << "readme.txt" << true << true;
    // "*.*" matches a name with no dot at all. The backtracking check below skips it for that
    // reason.
    QTest::newRow("*.* without dot") << "*.*" << "makefile" << true << true;
    QTest::newRow("*.* empty name") << "*.*" << "" << true << true;
    QTest::newRow("*.* dot only at the end") << "*.*" << "makefile." << true << true;
    QTest::newRow("*.txt") << "*.txt" << "readme.txt" << true << true;
    QTest::newRow("*.txt, literal twice") << "*.txt" << "a.txt.txt" << true << true;
    QTest::newRow("*.c, dot twice") << "*.c" << "my.config.c" << true << true;
    // The literal after the last "*" must end the name, so the final ".config" fails even though
    // ".c" occurs earlier.
    QTest::newRow("*.c, last dot wrong") << "*.c" << "my.c.config" << true << false;
    QTest::newRow("a?c.txt") << "a?c.txt" << "abc.txt" << true << true;
    QTest::newRow("a?c.txt one short") << "a?c.txt" << "ac.txt" << true << false;
    QTest::newRow("a?c.txt one long") << "a?c.txt" << "abbc.txt" << true << false;
    QTest::newRow("*.tx?") << "*.tx?" << "a.txt" << true << true;
    QTest::newRow("ab*.txt") << "ab*.txt" << "abcd.txt" << true << true;
    QTest::newRow("r*e.txt") << "r*e.txt" << "rose.txt" << true << true;
    QTest::newRow("a*b") << "a*b" << "axb" << true << true;
    QTest::newRow("a*b, later b") << "a*b" << "axbxb" << true << true;
    QTest::newRow("a*b, no b at the end") << "a*b" << "axbx" << true << false;
    QTest::newRow("two stars, second literal later") << "*ab*ab" << "xabyabzab" << true << true;
    // The star must take "a.b" so that "." and "?" land on the last dot and "c". The matcher has
    // to pass the first dot.
    QTest::newRow("star before ?, last split") << "*.?" << "a.b.c" << true << true;
    QTest::newRow("? after star, backtracking") << "*a?c" << "aabc" << true << true;
    // With 200 "a"s and no "b", eight stars leave very many ways to split the name. The row checks
    // only that the answer is false.
    QTest::newRow("many stars, long name, no match")
        << "*a*a*a*a*a*a*a*b" << QString(200, QLatin1Char('a')) << true << false;
    QTest::newRow("many stars, long name, match") << "*a*a*a*a*a*a*a*b" << QString(200, QLatin1Char('a')) + "b"
                                                  << true << true;
    QTest::newRow("*txt* at start") << "*txt*" << "txtfile" << true << true;
    QTest::newRow("*txt* absent") << "*txt*" << "notes.doc" << true << false;
    QTest::newRow("ab?*") << "ab?*" << "abc" << true << true;
    QTest::newRow("ab?* too short") << "ab?*" << "ab" << true << false;
    QTest::newRow("*?x") << "*?x" << "ax" << true << true;
    QTest::newRow("*?x too short") << "*?x" << "x" << true << false;
    QTest::newRow("plain equal") << "readme.txt" << "readme.txt" << true << true;
    QTest::newRow("plain longer name") << "readme.txt" << "readme.txt.bak" << true << false;
    QTest::newRow("plain substring") << "readme.txt" << "readme.txt.bak" << false << true;
    QTest::newRow("plain substring absent") << "readme.txt" << "readme.doc" << false << false;
    QTest::newRow("*. needs the name to end") << "*." << "readme.txt" << true << false;
    QTest::newRow("literal start mismatch") << "ab*" << "xab" << true << false;
    QTest::newRow("literal longer than name") << "abcdef*" << "abc" << true << false;
    QTest::newRow("star then question marks") << "a*??" << "abcde" << true << true;
    QTest::newRow("star then question marks, too short") << "a*??" << "ab" << true << false;
    QTest::newRow("two stars in a row") << "a**b" << "axxb" << true << true;
    // MatchWildcard does no folding of its own. Callers fold both sides beforehand, as
    // matchPatterns does through ParseMask and MatchPatterns.
    QTest::newRow("case is compared as passed") << "*.TXT" << "a.txt" << true << false;
    // The emoji is two UTF-16 units, yet "?" takes it as one character.
    QTest::newRow("? is one character beyond the BMP") << "a?b" << "a\U0001F600b" << true << true;
    QTest::newRow("empty pattern, empty name, exact") << "" << "" << true << true;
    // In substring mode an empty pattern matches nothing, not even an empty name. In exact mode it
    // matches only the empty name.
    QTest::newRow("empty pattern, empty name, substring") << "" << "" << false << false;
    QTest::newRow("empty pattern, some name, substring") << "" << "abc" << false << false;
    QTest::newRow("empty pattern, some name, exact") << "" << "abc" << true << false;
}

// Note the argument order: name first, then pattern.
void tst_Masks::matchWildcard()
{
    QFETCH(QString, pattern);
    QFETCH(QString, name);
    QFETCH(bool, exactMatch);
    QFETCH(bool, matches);

    QCOMPARE(MatchWildcard(name, pattern, exactMatch), matches);
}

// The plain definition of a match, tried by full backtracking: every way of
// splitting the name is tried. Exponential, so only for short texts.
static bool backtrackingMatch(QStringView name, QStringView pattern)
{
    // Reference rule: an exhausted pattern matches only an exhausted name.
    if (pattern.isEmpty())
        return name.isEmpty();
    // A star tries every split from zero units up to the whole rest, so it may match nothing. On
    // "*a?c" against "aabc" it succeeds with one unit taken.
    if (pattern.front() == u'*') {
        for (qsizetype taken = 0; taken <= name.size(); ++taken) {
            if (backtrackingMatch(name.sliced(taken), pattern.sliced(1)))
                return true;
        }
        return false;
    }
    // Any non-star pattern character needs one name unit to consume.
    if (name.isEmpty())
        return false;
    // This compares single UTF-16 units, so "?" takes one unit here. The random alphabets below
    // are ASCII, which keeps this reference equal to a per-character rule.
    return (pattern.front() == u'?' || pattern.front() == name.front())
           && backtrackingMatch(name.sliced(1), pattern.sliced(1));
}

// The matcher only ever goes back to the last "*"; on random short names and
// patterns with wildcards it must agree with trying every split.
void tst_Masks::matchWildcardAgreesWithBacktracking()
{
    // A fixed seed makes every run draw the same 50000 cases, so a failure reproduces.
    QRandomGenerator random(5u);
    const auto randomText = [&random](QStringView alphabet, int maxLength) {
        QString text;
        for (int n = random.bounded(maxLength + 1); n > 0; --n)
            text += alphabet.at(random.bounded(int(alphabet.size())));
        return text;
    };
    for (int round = 0; round < 50000; ++round) {
        // Patterns of up to 7 and names of up to 9 units keep the exponential reference quick. The
        // shared letters "a", "b" and "." make matches frequent.
        const QString pattern = randomText(u"ab*?.", 7);
        const QString name = randomText(u"ab.", 9);
        if (!pattern.contains(u'*') && !pattern.contains(u'?'))
            continue; // plain patterns follow the exact/substring rule
        if (pattern == u"*.*")
            continue; // takes every name
        // Exact mode only: the reference implements whole-name matching.
        if (MatchWildcard(name, pattern, true) != backtrackingMatch(name, pattern))
            QFAIL(qPrintable(QString("pattern \"%1\", name \"%2\"").arg(pattern, name)));
    }
}

// Each row pairs a raw mask text with a name and whether MatchPatterns should accept it after
// ParseMask has expanded and folded the mask.
void tst_Masks::matchPatterns_data()
{
    QTest::addColumn<QString>("mask");
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("matches");

    // As the directory scan calls it: the mask parsed by the Mask setter, the
    // name in capitals, whole names only.
    QTest::newRow("capitals match small letters") << "readme.txt" << "README.TXT" << true;
    QTest::newRow("small letters match capitals") << "README.TXT" << "readme.txt" << true;
    QTest::newRow("empty mask lists all") << "" << "MAKEFILE" << true;
    QTest::newRow("blank mask lists all") << "  " << "MAKEFILE" << true;
    // Both empty and blank masks become patterns that take every name.
    QTest::newRow("*.* lists names without a dot") << "*.*" << "MAKEFILE" << true;
    QTest::newRow("*.* with another pattern, no dot") << "*.*;read*" << "MAKEFILE" << true;
    QTest::newRow("*.* with another pattern, its name") << "*.*;read*" << "README" << true;
    QTest::newRow("other pattern, no dot") << "read*" << "MAKEFILE" << false;
    QTest::newRow("bare word anywhere") << "txt" << "TXTFILE" << true;
    // "*me" expands to "*me*", so "me" anywhere in the name matches, not only at its end.
    QTest::newRow("wildcard word not tied to the end") << "*me" << "MEMO.DOC" << true;
    QTest::newRow("second pattern matches") << "*.DPR;*.PAS" << "UNIT1.PAS" << true;
    QTest::newRow("no pattern matches") << "*.DPR;*.PAS" << "UNIT1.DCU" << false;
    QTest::newRow("duplicated pattern") << "*.txt,*.TXT" << "NOTES.TXT" << true;
    QTest::newRow("literal twice after star") << "*.txt" << "A.TXT.TXT" << true;
    QTest::newRow("non-ASCII, literal twice after star") << "*.txt" << "É.TXT.TXT" << true;
    QTest::newRow("É in mask, é in name") << "É*.txt" << "été.txt" << true;
    QTest::newRow("é in mask, É in name") << "é*.txt" << "ÉTÉ.TXT" << true;
    QTest::newRow("non-ASCII later in the name") << "*.TXT" << "ÀB.TXT" << true;
    // Folding lowers case but keeps accents, so "é" and "È" stay different letters.
    QTest::newRow("other accented letter") << "é*" << "ÈTÉ" << false;
    // U+0130 lower-cases to two units, "i" and U+0307: a name can grow when
    // folded, so a name that looks too short for a pattern may still match.
    QTest::newRow("dotted I, whole name") << "İ.TXT" << "İ.TXT" << true;
    QTest::newRow("dotted I, literal at the end of the name") << "A.İ*" << "A.İ" << true;
    QTest::newRow("dotted I, literal after a star") << "*.İ" << "X.İ" << true;
    QTest::newRow("dotted I, inside a bare word") << "İ" << "XİX" << true;
    QTest::newRow("dotted I, other name") << "*.İ" << "X.I" << false;
    QTest::newRow("long ASCII name") << "*.txt" << QString(300, QLatin1Char('A')) + ".TXT" << true;
    QTest::newRow("long ASCII name, other extension") << "*.txt" << QString(300, QLatin1Char('A')) + ".DOC" << false;
}

// The mask is parsed with expansion on and case folding. MatchPatterns runs in exact,
// case-insensitive mode, so it must fold the capitalised name itself to meet the folded patterns.
void tst_Masks::matchPatterns()
{
    QFETCH(QString, mask);
    QFETCH(QString, name);
    QFETCH(bool, matches);

    QStringList patterns;
    ParseMask(mask, patterns, true, false);
    QCOMPARE(MatchPatterns(name, patterns, true, false), matches);
}

// An empty name matches whatever the list holds, even an empty list.
void tst_Masks::matchPatternsEmptyName()
{
    QCOMPARE(MatchPatterns(QString(), QStringList{"*.txt"}, true, false), true);
    QCOMPARE(MatchPatterns(QString(), QStringList(), true, false), true);
}

void tst_Masks::matchPatternsEmptyList()
{
    // A non-empty name matches nothing when there are no patterns.
    QCOMPARE(MatchPatterns("README.TXT", QStringList(), true, false), false);
}

void tst_Masks::matchPatternsCaseSensitive()
{
    QStringList patterns;
    // Case-sensitive parsing leaves "*.TXT" as written. Only a name with the same capitals
    // matches.
    ParseMask("*.TXT", patterns, true, true);
    QCOMPARE(MatchPatterns("A.TXT", patterns, true, true), true);
    QCOMPARE(MatchPatterns("a.txt", patterns, true, true), false);
}

void tst_Masks::matchPatternsEqualsMatchingFoldedName_data()
{
    QTest::addColumn<bool>("exactMatch");
    // The same random comparison runs once per matching mode.
    QTest::newRow("whole names") << true;
    QTest::newRow("substrings") << false;
}

// MatchPatterns folds ASCII names as it reads them instead of making a
// lower-case copy first; on random names and masks, with letters that fold to
// other lengths, it must decide exactly as matching the toLower() copy does.
void tst_Masks::matchPatternsEqualsMatchingFoldedName()
{
    QFETCH(bool, exactMatch);

    // The name parts include letters whose folding changes length ("İ" becomes two units), "ß",
    // and a character beyond the BMP. Together they stress any shortcut that folds while reading.
    const QStringList nameParts{"a", "A", "b", "B", ".", "x", "X", "é", "É", "İ", "ß", "\U0001F600"};
    const QStringList maskParts{"a", "A", "b", ".", "*", "?", "x", "İ", "é", ";"};
    // A different fixed seed per mode gives each its own reproducible cases.
    QRandomGenerator random(exactMatch ? 7u : 11u);
    const auto randomText = [&random](const QStringList &parts, int maxLength) {
        QString text;
        for (int n = random.bounded(maxLength + 1); n > 0; --n)
            text += parts.at(random.bounded(int(parts.size())));
        return text;
    };

    for (int round = 0; round < 20000; ++round) {
        const QString mask = randomText(maskParts, 6);
        const QString name = randomText(nameParts, 8);
        QStringList patterns;
        ParseMask(mask, patterns, true, false);

        // An empty name is expected to match, mirroring matchPatternsEmptyName.
        bool expected = name.isEmpty();
        for (const QString &pattern : patterns)
            expected = expected || MatchWildcard(FoldCase(name, false), pattern, exactMatch);
        if (MatchPatterns(name, patterns, exactMatch, false) != expected)
            QFAIL(qPrintable(QString("mask \"%1\", name \"%2\": expected %3").arg(mask, name).arg(expected)));
    }
}

// Only QObject slots are tested, so no GUI application object is created.
QTEST_GUILESS_MAIN(tst_Masks)
#include "tst_masks.moc"
