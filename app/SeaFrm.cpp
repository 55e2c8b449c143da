#include "SeaFrm.h"

#include <QDir>

TSearchForm *SearchForm = nullptr;

namespace {

// Description and mask pairs of the type list. The masks are lower case: the
// file list matches without regard to case anyway.
const QString SearchTypes = QStringLiteral(
    "All files (*.*)|*.*|Text files (*.TXT)|*.txt|Delphi Sources (*.DPR,*.PAS)|*.dpr;*.pas|"
    "Delphi Compiled Units (*.DCU)|*.dcu|Delphi Programs (*.DPR)|*.dpr|Delphi Units (*.PAS)|*.pas");

// The root and the user's home directory: the places a search starts from
// before the user types anything.
QString InitialPaths()
{
    QString home = QDir::homePath();
    if (!home.endsWith(QLatin1Char('/')))
        home += QLatin1Char('/');
    return QStringLiteral("/;") + home;
}

} // namespace

TSearchForm::TSearchForm(QWidget *parent)
    : QDialog(parent)
{
    setupUi(this);
    // The layout's top widget names the generated class; the form itself
    // carries the name the program knows it by.
    setObjectName(QStringLiteral("SearchForm"));
    setWindowFlags((windowFlags() & ~Qt::WindowType_Mask) | Qt::Tool);
    FilterComboBox1->SetFilter(SearchTypes);
    EditPath->setText(InitialPaths());
}
