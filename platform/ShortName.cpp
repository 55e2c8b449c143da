#include "ShortName.h"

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

// Upper-cases the legal characters, drops spaces and dots, and writes "_" for
// every other byte (each byte of a non-ASCII character counts as one).
QByteArray cleaned(QByteArrayView part)
{
    QByteArray out;
    out.reserve(part.size());
    for (const char c : part) {
        if (c == ' ' || c == '.')
            continue;
        if (c >= 'a' && c <= 'z')
            out.append(char(c - 'a' + 'A'));
        else if (isLegalShortChar(c))
            out.append(c);
        else
            out.append('_');
    }
    return out;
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
// name bytes (folded to 12 bits), and "." with the first three characters of the extension if it has
// any. The hash makes it the same on every listing and tells apart names that
// share their first characters.
QByteArray makeShortName(QByteArrayView name)
{
    if (isLegalShortName(name))
        return {};

    QByteArrayView rest = name;
    while (rest.startsWith('.'))
        rest = rest.sliced(1);
    const qsizetype lastDot = rest.lastIndexOf('.');
    QByteArray base = cleaned(lastDot < 0 ? rest : rest.first(lastDot));
    const QByteArray ext = cleaned(lastDot < 0 ? QByteArrayView() : rest.sliced(lastDot + 1)).left(3);
    if (base.isEmpty())
        base = ext.isEmpty() ? QByteArray("_") : ext;

    QByteArray shortName = base.left(4);
    shortName += '~';
    const quint32 hash = fnv1a(name);
    // Folded to 12 bits so that the well-mixed high bits count too.
    shortName += QByteArray::number((hash ^ (hash >> 12) ^ (hash >> 24)) & 0xFFF, 16).toUpper().rightJustified(3, '0');
    if (!ext.isEmpty()) {
        shortName += '.';
        shortName += ext;
    }
    return shortName;
}

} // namespace platform
