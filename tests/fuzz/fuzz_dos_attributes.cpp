// The value of "user.DOSATTRIB": the parser takes exactly the values of the
// form "0x" + one to eight hex digits + anything that does not begin with a
// hex digit, and reads the word those digits spell; any other value leaves
// the word untouched.

#include "FuzzInput.h"

#include "filelist/core/FindData_p.h"

namespace {

int hexValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray value(reinterpret_cast<const char *>(data), qsizetype(size));

    qsizetype digits = 0;
    quint64 expected = 0;
    const bool prefixed = value.size() >= 2 && value[0] == '0' && (value[1] == 'x' || value[1] == 'X');
    if (prefixed) {
        while (2 + digits < value.size() && hexValue(value[2 + digits]) >= 0) {
            if (digits < 16)
                expected = expected * 16 + quint64(hexValue(value[2 + digits]));
            ++digits;
        }
    }
    const bool valid = prefixed && digits >= 1 && digits <= 8;

    const quint32 untouched = 0xA5A5A5A5u;
    quint32 word = untouched;
    const bool parsed = platform::detail::parseDosAttributes(value.constData(), value.size(), word);
    FUZZ_CHECK(parsed == valid);
    FUZZ_CHECK(parsed ? word == quint32(expected) : word == untouched);
    return 0;
}
