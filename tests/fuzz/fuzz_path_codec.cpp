// The lossless name codec: every byte string, UTF-8 or not, decodes to a
// text that encodes back to the very same bytes; valid UTF-8 decodes as Qt
// decodes it (a leading byte-order mark kept); the display form has no
// escape left and the same length.

#include "FuzzInput.h"

#include "filelist/core/PathCodec.h"

#include <QString>

namespace {

bool isEscape(const QString &text, qsizetype i)
{
    const char16_t c = text[i].unicode();
    return c >= 0xDC80 && c <= 0xDCFF && (i == 0 || !QChar::isHighSurrogate(text[i - 1].unicode()));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    const QString decoded = platform::decodePath(bytes);

    // Every byte survives the round trip.
    FUZZ_CHECK(platform::encodePath(decoded) == bytes);
    FUZZ_CHECK(bytes.isEmpty() == decoded.isEmpty());

    // Each escape stands for one byte that is not part of valid UTF-8; every
    // other lone surrogate would be a decoding error.
    qsizetype escapes = 0;
    for (qsizetype i = 0; i < decoded.size(); ++i) {
        const char16_t c = decoded[i].unicode();
        if (isEscape(decoded, i)) {
            ++escapes;
            continue;
        }
        if (QChar::isHighSurrogate(c)) {
            FUZZ_CHECK(i + 1 < decoded.size() && QChar::isLowSurrogate(decoded[i + 1].unicode()));
            ++i;
            continue;
        }
        FUZZ_CHECK(!QChar::isLowSurrogate(c));
    }

    if (bytes.isValidUtf8()) {
        FUZZ_CHECK(escapes == 0);
        // Qt drops a leading byte-order mark; the codec keeps it.
        const QString qt = QString::fromUtf8("a" + bytes).sliced(1);
        FUZZ_CHECK(decoded == qt);
    } else {
        FUZZ_CHECK(escapes > 0);
    }

    // The display form shows every escape as U+FFFD and changes nothing else.
    const QString display = platform::displayText(decoded);
    FUZZ_CHECK(display.size() == decoded.size());
    for (qsizetype i = 0; i < decoded.size(); ++i) {
        if (isEscape(decoded, i))
            FUZZ_CHECK(display[i] == QChar::ReplacementCharacter);
        else
            FUZZ_CHECK(display[i] == decoded[i]);
    }
    FUZZ_CHECK(platform::encodePath(display).isValidUtf8());
    return 0;
}
