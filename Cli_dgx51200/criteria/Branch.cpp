/*
 * Checks the branch code against the server and keeps code and name in step. Leaving the field and
 * the report actions both go through Vd_Filial; the search button instead fills its own dataset
 * first and then copies the picked row into the two fields.
 */
#include "TfrmDevGerRel.h"

#include "server/RemoteCall.h"

#include "utils/Errors.h"
#include "core/Text.h"

namespace Cli_dgx51200 {

void TfrmDevGerRel::Vd_Filial(bool required)
{
    const bool empty = pf::EmptyString(medCdFilial->Text());
    try {
        if (empty) {
            if (required) {
                medCdFilial->SetFocus();
                pf::MensErro(msgPadrao->Msg("Fili_Inf"), true);
            }
            // An empty code is accepted when the field is merely left; only the report actions
            // require one.
            return;
        }
        medCdFilial->SetText(pf::Ajusta(medCdFilial->Text(), 4));
        // The server gets the code as the field gives it back after the write.
        RemoteCall(*netDevGerRel, "getVd_Filial", {pf::Variant(medCdFilial->Text())}, *cdsVd_Filial);
        if (cdsVd_Filial->IsEmpty()) {
            medCdFilial->SetFocus();
            pf::MensErro(msgPadrao->Msg("Fili_N_Cad"), true);
        }
        // Code before name: writing a different code empties the name.
        medCdFilial->SetText(cdsVd_FilialCDFILIAL->AsString());
        edtNmFilial->SetText(cdsVd_FilialNMFILIAL->AsString());
    } catch (...) {
        // Reached by a failed call and by the abort of MensErro alike; rethrowing keeps
        // checkCriteria from going on to the next check.
        medCdFilial->SetFocus();
        throw;
    }
}

void TfrmDevGerRel::medCdFilialExit(pf::TComponent*) { Vd_Filial(false); }

void TfrmDevGerRel::medCdFilialChange(pf::TComponent*) { edtNmFilial->SetText(""); }

void TfrmDevGerRel::btnPesqFiliBeforePesq(pf::TComponent*, bool&)
{
    RemoteCall(*netDevGerRel, "getFiliPesq", {}, *cdsFiliPesq);
}

void TfrmDevGerRel::btnPesqFiliAfterPesq(pf::TComponent*)
{
    medCdFilial->SetText(cdsFiliPesqCDFILIAL->AsString());
    edtNmFilial->SetText(cdsFiliPesqNMFILIAL->AsString());
}

}  // namespace Cli_dgx51200
