#include "AppResources.h"

#include <QFile>

void InitAppResources()
{
    // Q_INIT_RESOURCE must be used outside any namespace; registering twice
    // is harmless, but once is enough.
    static const bool registered = [] {
        Q_INIT_RESOURCE(resources);
        return true;
    }();
    Q_UNUSED(registered);
}

QIcon BroviaIcon()
{
    InitAppResources();
    // Pictures only: the sizes the window system and the about box ask for.
    // The scalable drawing would load Qt's SVG icon engine at start-up for
    // nothing, as both take the nearest picture anyway.
    QIcon icon;
    icon.addFile(QStringLiteral(":/icons/brovia-32.png"), QSize(32, 32));
    icon.addFile(QStringLiteral(":/icons/brovia-64.png"), QSize(64, 64));
    return icon;
}

QString LicenseText()
{
    InitAppResources();
    QFile file(QStringLiteral(":/LICENSE"));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(file.readAll());
}
