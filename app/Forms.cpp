#include "Forms.h"

#include "About.h"
#include "BroviaFrm.h"
#include "OptFrm.h"
#include "SeaFrm.h"

void CreateForms()
{
    Brovia = new TBrovia;
    AboutBox = new TAboutBox(Brovia);
    SearchForm = new TSearchForm(Brovia);
    OptionsDlg = new TOptionsDlg(Brovia);
}

void DestroyForms()
{
    delete OptionsDlg;
    OptionsDlg = nullptr;
    delete SearchForm;
    SearchForm = nullptr;
    delete AboutBox;
    AboutBox = nullptr;
    delete Brovia;
    Brovia = nullptr;
}
