#include "Cli_dgx51200.h"

#include "TfrmDevGerRel.h"

#include "forms/Application.h"
#include "forms/Screen.h"
#include "core/Text.h"

namespace Cli_dgx51200 {

pf::Guarded<TfrmDevGerRel> frmDevGerRel;
bool bostcriado = false;
std::string stClie;
std::string stDep;

namespace {
// The busy cursor covers the creation (which opens the connection and makes the first call);
// the default one comes back on every way out, an exception's included.
struct BusyCursor {
    BusyCursor() { pf::Screen().SetCursor(pf::TCursor::crHourGlass); }
    ~BusyCursor() { pf::Screen().SetCursor(pf::TCursor::crDefault); }
};
}  // namespace

void CriaDevGerRel(const std::string& nrOrca)
{
    BusyCursor busy;
    // A flag left set by a creation that failed as a whole, or by a screen already released,
    // must not leave the entry without a screen.
    if (!bostcriado || !frmDevGerRel) {
        pf::Application().CreateForm(frmDevGerRel);
        bostcriado = true;
    }
    TfrmDevGerRel* form = frmDevGerRel.get();
    form->SetWindowState(pf::TWindowState::wsNormal);
    form->stNrOrca = nrOrca;
    // Fitted as leaving the field would fit it, so that it compares rightly with a fitted last
    // number; the first field first, since its change empties the last.
    const std::string fitted = pf::Ajusta(form->stNrOrca, 10);
    form->medIniNrOrca->SetText(fitted);
    form->medFinNrOrca->SetText(fitted);
    form->ShowModal();
}

}  // namespace Cli_dgx51200

void IniProc(const pf::Variant& nrOrca)
{
    const pf::Variant copy = nrOrca;
    Cli_dgx51200::CriaDevGerRel(pf::VarToStr(copy));
}
