#pragma once

// The program's four forms live from start to end and are reached through
// the globals `Brovia`, `AboutBox`, `SearchForm` and `OptionsDlg`.

// Creates the forms in this order: the main window, the about box, the
// search window and the display options dialog. The dialogs are children of
// the main window, so they open over it. Needs a QApplication.
void CreateForms();

// Destroys the forms (dialogs first) and clears the globals.
void DestroyForms();
