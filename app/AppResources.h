#pragma once

#include <QIcon>
#include <QString>

// The program's built-in resources (resources.qrc): its icon and the licence
// text. They live in the `brovia_app` static library, whose resource object
// the linker would drop unless something refers to it; these functions do, so
// ":/icons/..." and ":/LICENSE" are available to every part of the program
// that links the library.

// Registers the resources; safe to call any number of times.
void InitAppResources();

// The program icon, in 32 and 64 pixel pictures. (The scalable drawing,
// icons/brovia.svg, is installed for the desktop's launchers.)
QIcon BroviaIcon();

// The licence terms as shipped in the LICENSE file.
QString LicenseText();
