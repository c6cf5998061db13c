#include "TfrmDevGerRel.h"

#include "server/RemoteCall.h"

#include "forms/EditMask.h"
#include "forms/KeyCodes.h"
#include "utils/ClientSettings.h"
#include "utils/Errors.h"
#include "utils/PesquisaLista.h"
#include "core/Text.h"

namespace Cli_dgx51200 {

// Both radios of a group enable the search button from the list radio's state, which the
// group has already taken when the click event runs.
void TfrmDevGerRel::rdbTClieClick(pf::TComponent*) { sbtPesqClie->SetEnabled(rdbLClie->Checked()); }
void TfrmDevGerRel::rdbLClieClick(pf::TComponent*) { sbtPesqClie->SetEnabled(rdbLClie->Checked()); }
void TfrmDevGerRel::rdbTDepClick(pf::TComponent*) { sbtPesqDep->SetEnabled(rdbLDep->Checked()); }
void TfrmDevGerRel::rdbLDepClick(pf::TComponent*) { sbtPesqDep->SetEnabled(rdbLDep->Checked()); }

// F9 opens the list whatever the modifiers, the button's state or the radio's choice.
void TfrmDevGerRel::rdbLClieKeyDown(pf::TComponent*, std::uint16_t& key, pf::TShiftState)
{
    if (key == pf::VK_F9) sbtPesqClieClick(sbtPesqClie);
}

void TfrmDevGerRel::rdbLDepKeyDown(pf::TComponent*, std::uint16_t& key, pf::TShiftState)
{
    if (key == pf::VK_F9) sbtPesqDepClick(sbtPesqDep);
}

void TfrmDevGerRel::sbtPesqClieClick(pf::TComponent*)
{
    if (rdbTClie->Checked()) stClie.clear();
    RemoteCall(*netDevGerRel, "GetCliePesq", {}, *cdsCliePesq);
    const std::string title = msgPadrao->Msg("CLIENTE");
    pf::PesquisaLista(dtsCliePesq, "CDCLIENTE", title, false, stClie);
}

void TfrmDevGerRel::sbtPesqDepClick(pf::TComponent*)
{
    // Departments are always those of the process branch, whatever branch the screen shows.
    pf::Variant processBranch(pf::FiliProc());
    if (rdbTDep->Checked()) stDep.clear();
    RemoteCall(*netDevGerRel, "GetDepPesq", {pf::ByRef(processBranch)}, *cdsDepPesq);
    const std::string title = msgPadrao->Msg("DEPARTAMENTO");
    pf::PesquisaLista(dtsDepPesq, "CDDEPTO", title, false, stDep);
}

void TfrmDevGerRel::Vd_Clie_Dpto()
{
    if (rdbLClie->Checked() && pf::EmptyString(stClie)) {
        rdbLClie->SetFocus();
        pf::MensErro(msgPadrao->Msg("Clie"), true);
    }
    if (rdbLDep->Checked() && pf::EmptyString(stDep)) {
        rdbLDep->SetFocus();
        pf::MensErro(msgPadrao->Msg("Dpto"), true);
    }
}

// Each row shows its registration number under the mask of its own person type, for display
// and for editing alike. The raw values are read, never the field's text, which would call
// this handler again.
void TfrmDevGerRel::cdsCliePesqNRINSJURCLIEGetText(pf::TField*, std::string& text, bool)
{
    const std::string number = cdsCliePesqNRINSJURCLIE->AsString();
    const std::string personType = cdsCliePesqIDTPIJURCLIE->AsString();
    text = pf::FormatMaskText(pf::PictPess(personType), number);
}

}  // namespace Cli_dgx51200
