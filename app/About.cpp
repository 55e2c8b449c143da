#include "About.h"

#include "AppResources.h"

#include <QScreen>
#include <QShowEvent>
#include <QStringList>

TAboutBox *AboutBox = nullptr;

namespace {

// The licence file is wrapped for an 80-column terminal; in the narrow page
// those breaks would cut every line in two. Joins the lines of each paragraph
// and keeps the blank lines between paragraphs.
QString UnwrapParagraphs(const QString &text)
{
    QStringList paragraphs;
    QString current;
    const QStringList lines = text.split(QLatin1Char('\n'));
    for (const QString &line : lines) {
        const QString trimmed = line.trimmed();
        if (trimmed.isEmpty()) {
            if (!current.isEmpty())
                paragraphs << current;
            current.clear();
        } else {
            current += current.isEmpty() ? trimmed : QLatin1Char(' ') + trimmed;
        }
    }
    if (!current.isEmpty())
        paragraphs << current;
    return paragraphs.join(QStringLiteral("\n\n"));
}

} // namespace

TAboutBox::TAboutBox(QWidget *parent)
    : QDialog(parent)
{
    setupUi(this);
    // The layout's top widget names the generated class; the form itself
    // carries the name the program knows it by.
    setObjectName(QStringLiteral("AboutBox"));
    // A plain dialog frame: fixed size (the layout), no minimise or maximise.
    setWindowFlags((windowFlags() & ~(Qt::WindowMinMaxButtonsHint | Qt::WindowContextHelpButtonHint))
                   | Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);

    const QIcon icon = BroviaIcon();
    setWindowIcon(icon);
    ProgramIcon->setPixmap(icon.pixmap(QSize(32, 32)));

    QFont nameFont = ProductName->font();
    nameFont.setBold(true);
    ProductName->setFont(nameFont);

    // One copy of the licence: the LICENSE file, built into the program.
    Memo2->setPlainText(UnwrapParagraphs(LicenseText()));

    BitBtn1->setFocus();
}

void TAboutBox::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    if (event->spontaneous())
        return;
    // Centred on the screen rather than over the main window.
    if (QScreen *s = screen())
        move(s->availableGeometry().center() - rect().center());
}
