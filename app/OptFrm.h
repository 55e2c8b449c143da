#pragma once

#include "ui_OptFrm.h"

#include <QDialog>

// The display options dialog: which entries the file list shows, by file
// attribute, and which columns its details view shows. One check box per
// member of FileTypes (but ftTemporary) on the first page and one per member
// of ViewColumns on the second. The dialog only carries the ticks: the main
// window loads them from its file list before each opening and writes them
// back when the user confirms.
class TOptionsDlg : public QDialog, public Ui::TOptionsDlg
{
    Q_OBJECT
public:
    explicit TOptionsDlg(QWidget *parent = nullptr);

    // Makes page `Index` current: 0 "File Attributes", 1 "Detail Columns".
    virtual void ShowPage(int Index);
};

// Created once at program start and reused for every opening.
extern TOptionsDlg *OptionsDlg;
