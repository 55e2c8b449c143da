#include "ShortName.h"

#include <cstring>

namespace platform {

namespace {

// Characters allowed in an 8.3 name besides letters and digits.
bool isLegalShortChar(char c)
{
    if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9'))
        return true;
    switch (c) {
    case '!': case '#': case '$': case '%': case '&': case '\'': case '(': case ')':
    case '-': case '@': case '^': case '_': case '`': case '{': case '}': case '~':
        return true;
    default:
        return false;
    }
}

bool allLegal(QByteArrayView part)
{
    for (const char c : part) {
        if (!isLegalShortChar(c))
            return false;
    }
    return true;
}

// Appends to `out` the cleaned form of `part`, at most `limit` characters:
// legal characters upper-cased, spaces and dots dropped, "_" for every other
// byte (each byte of a non-ASCII character counts as one). Returns the count.
int appendCleaned(QByteArrayView part, char *out, int limit)
{
    int count = 0;
    for (const char c : part) {
        if (count == limit)
            break;
        if (c == ' ' || c == '.')
            continue;
        if (c >= 'a' && c <= 'z')
            out[count++] = char(c - 'a' + 'A');
        else if (isLegalShortChar(c))
            out[count++] = c;
        else
            out[count++] = '_';
    }
    return count;
}

quint32 fnv1a(QByteArrayView bytes)
{
    quint32 hash = 2166136261u;
    for (const char c : bytes) {
        hash ^= uchar(c);
        hash *= 16777619u;
    }
    return hash;
}

} // namespace

bool isLegalShortName(QByteArrayView name)
{
    if (name == "." || name == "..")
        return true;
    // "A." is no 8.3 name: its short form would show an extension "." that
    // the name does not have.
    if (name.endsWith('.'))
        return false;
    const qsizetype dot = name.indexOf('.');
    const QByteArrayView base = dot < 0 ? name : name.first(dot);
    const QByteArrayView ext = dot < 0 ? QByteArrayView() : name.sliced(dot + 1);
    if (base.isEmpty() || base.size() > 8 || ext.size() > 3)
        return false;
    // A second dot lands in `ext` and fails there.
    return allLegal(base) && allLegal(ext);
}

// The short form of a long name: leading dots dropped, the rest split at its
// last dot into base and extension, both cleaned (upper case, no spaces or
// dots, "_" for any other illegal or non-ASCII byte). The short name is the
// first four characters of the base (or of the extension, or "_", when the
// base is empty), "~", three hex digits of the 32-bit FNV-1a hash of the exact
// name bytes (folded to 12 bits), and "." with the first three characters of
// the extension if it has any. The hash makes it the same on every listing and
// tells apart names that share their first characters.
QByteArray makeShortName(QByteArrayView name)
{
    if (isLegalShortName(name))
        return {};

    QByteArrayView rest = name;
    while (rest.startsWith('.'))
        rest = rest.sliced(1);
    const qsizetype lastDot = rest.lastIndexOf('.');
    const QByteArrayView basePart = lastDot < 0 ? rest : rest.first(lastDot);
    const QByteArrayView extPart = lastDot < 0 ? QByteArrayView() : rest.sliced(lastDot + 1);

    // Built on the stack: this runs for most entries of every listing.
    char ext[3];
    const int extLength = appendCleaned(extPart, ext, 3);
    char shortName[12]; // 4 + "~" + 3 + "." + 3
    int length = appendCleaned(basePart, shortName, 4);
    if (length == 0) {
        std::memcpy(shortName, extLength ? ext : "_", extLength ? size_t(extLength) : 1);
        length = extLength ? extLength : 1;
    }
    const quint32 hash = fnv1a(name);
    // Folded to 12 bits so that the well-mixed high bits count too.
    const quint32 suffix = (hash ^ (hash >> 12) ^ (hash >> 24)) & 0xFFF;
    static constexpr char HexDigits[] = "0123456789ABCDEF";
    shortName[length++] = '~';
    shortName[length++] = HexDigits[(suffix >> 8) & 0xF];
    shortName[length++] = HexDigits[(suffix >> 4) & 0xF];
    shortName[length++] = HexDigits[suffix & 0xF];
    if (extLength) {
        shortName[length++] = '.';
        std::memcpy(shortName + length, ext, size_t(extLength));
        length += extLength;
    }
    return QByteArray(shortName, length);
}

} // namespace platform
