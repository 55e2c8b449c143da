/*
 * Creates and destroys the program's forms through their globals, with the dialogs parented to the
 * main window.
 */
#include "Forms.h"

#include "About.h"
#include "BroviaFrm.h"
#include "OptFrm.h"
#include "SeaFrm.h"

void CreateForms()
{
    Brovia = new TBrovia;
    SearchForm = new TSearchForm(Brovia);
    OptionsDlg = new TOptionsDlg(Brovia);
}

TAboutBox &UseAboutBox()
{
    if (!AboutBox)
        AboutBox = new TAboutBox(Brovia);
    return *AboutBox;
}

void DestroyForms()
{
    delete OptionsDlg;
    OptionsDlg = nullptr;
    delete SearchForm;
    SearchForm = nullptr;
    // AboutBox stays null if it was never opened, and deleting a null pointer does nothing.
    delete AboutBox;
    AboutBox = nullptr;
    delete Brovia;
    Brovia = nullptr;
}
