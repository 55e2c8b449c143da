#pragma once

// The program's four forms live until the program ends and are reached
// through the globals `Brovia`, `AboutBox` (empty until the about box is
// first opened), `SearchForm` and `OptionsDlg`.

// Creates the forms in this order: the main window, the search window and
// the display options dialog. The dialogs are children of the main window,
// so they open over it. Needs a QApplication.
void CreateForms();

class TAboutBox;

// The about box, made at its first opening rather than at start: nothing on
// the first screen needs it, and its program icon and licence text are a
// noticeable part of start-up. Once made, it lives until DestroyForms, so it
// keeps its page and any typed text like the other forms.
TAboutBox &UseAboutBox();

// Destroys the forms (dialogs first) and clears the globals.
void DestroyForms();
