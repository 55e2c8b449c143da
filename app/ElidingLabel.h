#pragma once

#include <QLabel>

// A one-line label whose text holds one part that may be shortened: when the
// whole text does not fit, that part loses characters in its middle ("…")
// and the rest of the text always shows. text() and the tooltip keep the
// whole text.
//
// The main window's header and status bar use it for the directory, so that
// the mask and the row count stay in view however deep the directory is.
class ElidingLabel : public QLabel
{
    Q_OBJECT
public:
    explicit ElidingLabel(QWidget *parent = nullptr);

    // Shows `before` + `elidable` + `after`; only `elidable` is shortened.
    void setParts(const QString &before, const QString &elidable, const QString &after);

    // The text as painted at the label's current width.
    QString shownText() const;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    int padding() const;

    QString m_before;
    QString m_elidable;
    QString m_after;
};
