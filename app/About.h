#pragma once

#include "ui_About.h"

#include <QDialog>

// The about box: the program's name, icon and version, and three pages of
// text (description and contact, licence, credits). The pages are editable
// and the box is created once, so the current page and any typed text stay
// until the program ends.
class TAboutBox : public QDialog, public Ui::TAboutBox
{
    Q_OBJECT
public:
    explicit TAboutBox(QWidget *parent = nullptr);

protected:
    void showEvent(QShowEvent *event) override;
};

extern TAboutBox *AboutBox;
