/*
 * Checks the shipping-date range: each edit when it is left, and both again at a report action,
 * where Vd_DtExp demands both or neither, then the right order, then no negative day; the first
 * fault stops the rest.
 */
#include "TfrmDevGerRel.h"

#include "utils/Errors.h"
#include "core/Text.h"

namespace Cli_dgx51200 {

void TfrmDevGerRel::depIniDtExpExit(pf::TComponent*) { depIniDtExp->CheckValidDate(); }

void TfrmDevGerRel::depFinDtExpExit(pf::TComponent*) { depFinDtExp->CheckValidDate(); }

void TfrmDevGerRel::Vd_DtExp()
{
    depIniDtExp->CheckValidDate();
    depFinDtExp->CheckValidDate();
    const bool iniEmpty = pf::EmptyString(depIniDtExp->Text());
    const bool finEmpty = pf::EmptyString(depFinDtExp->Text());
    if (!iniEmpty && finEmpty) {
        depFinDtExp->SetFocus();
        pf::MensErro(msgPadrao->Msg("DtEvenFin_inf"), true);
    }
    if (iniEmpty && !finEmpty) {
        depIniDtExp->SetFocus();
        pf::MensErro(msgPadrao->Msg("DtEvenIni_inf"), true);
    }
    // Empty edits give day 0, so an empty range passes the value tests as no limit.
    const double ini = depIniDtExp->GetDate();
    // Dates compare as day numbers: start 45000 with end 44990 is refused, while equal days pass.
    if (depFinDtExp->GetDate() < ini) {
        depIniDtExp->SetFocus();
        pf::MensErro(msgPadrao->Msg("DtIni>DtFin"), true);
    }
    // A range such as -5 to -2 is in order and gets past the previous test, so the sign needs its
    // own.
    if (depIniDtExp->GetDate() < 0) {
        depIniDtExp->SetFocus();
        pf::MensErro(msgPadrao->Msg("Dt<0"), true);
    }
    if (depFinDtExp->GetDate() < 0) {
        depFinDtExp->SetFocus();
        pf::MensErro(msgPadrao->Msg("Dt<0"), true);
    }
}

}  // namespace Cli_dgx51200
