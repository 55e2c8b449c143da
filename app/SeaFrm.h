#pragma once

#include "ui_SeaFrm.h"

#include <QDialog>

// The search window: a file type (a mask) and a ";"-separated list of
// directories, which the main window hands to its file list to list the
// matching entries of all those directories at once. Created once and reused,
// so the last type and paths are still there at the next opening.
class TSearchForm : public QDialog, public Ui::TSearchForm
{
    Q_OBJECT
public:
    explicit TSearchForm(QWidget *parent = nullptr);
};

extern TSearchForm *SearchForm;
