/*
 * Maps each UTF-16 unit to itself or to a visible symbol, one for one, so the result keeps the
 * input's length; surrogate halves pass through unchanged.
 */
#include "SingleLineText.h"

namespace platform {

namespace {

char16_t visibleSymbol(char16_t c)
{
    if (c < 0x20)
        return char16_t(0x2400 + c);
    if (c == 0x7F)
        return u'\u2421';
    if (c == 0x85 || c == 0x2028 || c == 0x2029)
        return u'\u2424';
    return c;
}

} // namespace

QString singleLineText(QStringView text)
{
    QString out(text.size(), Qt::Uninitialized);
    QChar *target = out.data();
    for (qsizetype i = 0; i < text.size(); ++i)
        target[i] = QChar(visibleSymbol(text.utf16()[i]));
    return out;
}

} // namespace platform
