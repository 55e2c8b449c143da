#include "OptFrm.h"

TOptionsDlg *OptionsDlg = nullptr;

TOptionsDlg::TOptionsDlg(QWidget *parent)
    : QDialog(parent)
{
    setupUi(this);
    // The layout's top widget names the generated class; the form itself
    // carries the name the program knows it by.
    setObjectName(QStringLiteral("OptionsDlg"));
    // A small tool window: light caption bar, no resizing (the layout fixes
    // the size).
    setWindowFlags((windowFlags() & ~Qt::WindowType_Mask) | Qt::Tool);
}

void TOptionsDlg::ShowPage(int Index)
{
    PageControl1->setCurrentIndex(Index);
}
