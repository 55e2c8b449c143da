// The short-name maker: a name that is a legal 8.3 name (by a rule written
// out here again) gets none; any other name gets a legal, upper-case 8.3 name
// with "~" and three hex digits, never ending in ".", and the same one every
// time.

#include "FuzzInput.h"

#include "filelist/core/ShortName.h"

#include <QRegularExpression>
#include <QString>

namespace {

// Letters, digits and the punctuation an 8.3 name may hold.
const QString LegalChar = QStringLiteral("[A-Za-z0-9!#$%&'()@^_`{}~-]");

bool legalByRule(const QByteArray &name)
{
    if (name == "." || name == "..")
        return true;
    static const QRegularExpression rule(QRegularExpression::anchoredPattern(QStringLiteral("%1{1,8}(\\.%1{1,3})?").arg(LegalChar)));
    return rule.match(QString::fromLatin1(name)).hasMatch();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray name(reinterpret_cast<const char *>(data), qsizetype(size));
    const bool legal = platform::isLegalShortName(name);
    FUZZ_CHECK(legal == legalByRule(name));

    const QByteArray shortName = platform::makeShortName(name);
    FUZZ_CHECK(shortName == platform::makeShortName(name)); // deterministic
    if (legal) {
        FUZZ_CHECK(shortName.isEmpty());
        return 0;
    }
    static const QRegularExpression made(QRegularExpression::anchoredPattern(
        QStringLiteral("[A-Z0-9!#$%&'()@^_`{}~-]{1,4}~[0-9A-F]{3}(\\.[A-Z0-9!#$%&'()@^_`{}~-]{1,3})?")));
    FUZZ_CHECK(made.match(QString::fromLatin1(shortName)).hasMatch());
    FUZZ_CHECK(platform::isLegalShortName(shortName));
    FUZZ_CHECK(platform::makeShortName(shortName).isEmpty());
    FUZZ_CHECK(!shortName.endsWith('.'));
    return 0;
}
