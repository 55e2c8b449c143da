#include "PathCodec.h"

#include <cerrno>
#include <unistd.h>
#include <vector>

namespace platform {

namespace {

// Lone surrogates U+DC80..U+DCFF stand for the bytes 0x80..0xFF that are not
// part of valid UTF-8. ASCII bytes are always valid, so no other escape exists.
constexpr char16_t EscapeBase = 0xDC00;
constexpr char16_t FirstEscape = 0xDC80;
constexpr char16_t LastEscape = 0xDCFF;

constexpr QByteArrayView ByteOrderMark("\xEF\xBB\xBF");

bool isContinuation(uchar byte) { return (byte & 0xC0) == 0x80; }

// Decodes one well-formed UTF-8 sequence at `p` (strictly: no overlong forms,
// no encoded surrogates, nothing above U+10FFFF). Returns its length, or 0
// when the bytes there are not one.
int decodeSequence(const uchar *p, const uchar *end, char32_t &codePoint)
{
    const uchar lead = p[0];
    int length;
    char32_t min;
    if (lead < 0x80) {
        codePoint = lead;
        return 1;
    } else if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
        min = 0x80;
        codePoint = lead & 0x1F;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        min = 0x800;
        codePoint = lead & 0x0F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        min = 0x10000;
        codePoint = lead & 0x07;
    } else {
        return 0;
    }
    if (end - p < length)
        return 0;
    for (int i = 1; i < length; ++i) {
        if (!isContinuation(p[i]))
            return 0;
        codePoint = (codePoint << 6) | (p[i] & 0x3F);
    }
    if (codePoint < min || codePoint > 0x10FFFF || (codePoint >= 0xD800 && codePoint <= 0xDFFF))
        return 0;
    return length;
}

bool isAscii(QByteArrayView bytes)
{
    for (const char c : bytes) {
        if (uchar(c) >= 0x80)
            return false;
    }
    return true;
}

bool isEscape(QStringView text, qsizetype i)
{
    const char16_t c = text[i].unicode();
    if (c < FirstEscape || c > LastEscape)
        return false;
    // A low surrogate right after a high one is half of a real character.
    return i == 0 || !QChar::isHighSurrogate(text[i - 1].unicode());
}

void appendUtf8(QByteArray &out, char32_t c)
{
    if (c < 0x80) {
        out.append(char(c));
    } else if (c < 0x800) {
        out.append(char(0xC0 | (c >> 6)));
        out.append(char(0x80 | (c & 0x3F)));
    } else if (c < 0x10000) {
        out.append(char(0xE0 | (c >> 12)));
        out.append(char(0x80 | ((c >> 6) & 0x3F)));
        out.append(char(0x80 | (c & 0x3F)));
    } else {
        out.append(char(0xF0 | (c >> 18)));
        out.append(char(0x80 | ((c >> 12) & 0x3F)));
        out.append(char(0x80 | ((c >> 6) & 0x3F)));
        out.append(char(0x80 | (c & 0x3F)));
    }
}

} // namespace

QString decodePath(QByteArrayView bytes)
{
    // Nearly every name is ASCII or valid UTF-8: let Qt decode those. Qt's
    // decoder drops a leading byte-order mark, which in a file name is part of
    // the name ("<BOM>notes" and "notes" are two files): such names are
    // decoded below, one sequence at a time.
    if (isAscii(bytes))
        return QString::fromLatin1(bytes);
    if (bytes.isValidUtf8() && !bytes.startsWith(ByteOrderMark))
        return QString::fromUtf8(bytes);

    QString out;
    out.reserve(bytes.size());
    const auto *p = reinterpret_cast<const uchar *>(bytes.data());
    const uchar *end = p + bytes.size();
    while (p < end) {
        char32_t codePoint;
        const int length = decodeSequence(p, end, codePoint);
        if (length == 0) {
            out.append(QChar(char16_t(EscapeBase + *p)));
            ++p;
            continue;
        }
        if (QChar::requiresSurrogates(codePoint)) {
            out.append(QChar(QChar::highSurrogate(codePoint)));
            out.append(QChar(QChar::lowSurrogate(codePoint)));
        } else {
            out.append(QChar(char16_t(codePoint)));
        }
        p += length;
    }
    return out;
}

QByteArray encodePath(QStringView path)
{
    QByteArray out;
    out.reserve(path.size() * 3);
    const qsizetype n = path.size();
    for (qsizetype i = 0; i < n; ++i) {
        const char16_t c = path[i].unicode();
        if (c < 0x80) {
            out.append(char(c));
        } else if (QChar::isHighSurrogate(c) && i + 1 < n && QChar::isLowSurrogate(path[i + 1].unicode())) {
            appendUtf8(out, QChar::surrogateToUcs4(c, path[i + 1].unicode()));
            ++i;
        } else if (c >= FirstEscape && c <= LastEscape) {
            out.append(char(c - EscapeBase));
        } else {
            // Any other lone surrogate is written in the UTF-8 form of its
            // value; such a string never comes from decodePath().
            appendUtf8(out, c);
        }
    }
    return out;
}

QString displayText(QStringView decodedPath)
{
    QString out = decodedPath.toString();
    for (qsizetype i = 0; i < out.size(); ++i) {
        if (isEscape(out, i))
            out[i] = QChar::ReplacementCharacter;
    }
    return out;
}

QString displayText(const QString &decodedPath)
{
    for (qsizetype i = 0; i < decodedPath.size(); ++i) {
        if (isEscape(decodedPath, i))
            return displayText(QStringView(decodedPath));
    }
    return decodedPath;
}

QString withFinalSlash(QString path)
{
    if (!path.isEmpty() && !path.endsWith(QLatin1Char('/')))
        path += QLatin1Char('/');
    return path;
}

QString currentDirectory()
{
    std::vector<char> buffer(4096);
    for (;;) {
        if (::getcwd(buffer.data(), buffer.size()))
            return decodePath(QByteArrayView(buffer.data()));
        if (errno != ERANGE)
            return QStringLiteral("/");
        buffer.resize(buffer.size() * 2);
    }
}

} // namespace platform
