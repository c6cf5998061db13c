#include "TfrmDevGerRel.h"

#include "server/RemoteCall.h"

#include "utils/ClientSettings.h"

namespace Cli_dgx51200 {

TfrmDevGerRel::TfrmDevGerRel(pf::TComponent* owner) : pf::TfrmDadosGerRel(owner)
{
    AddLayout(":/dgx51200/TfrmDevGerRel.json");
    registerHandlers();
    publishComponents();
}

void TfrmDevGerRel::FormCreate(pf::TComponent* sender)
{
    pf::TfrmDadosGerRel::FormCreate(sender);
    // Named once the layout has given the fields their captions, before anything can fail.
    nameCriteriaFields();
    netDevGerRel->Open();
    bostcriado = true;
    RemoteCall(*netDevGerRel, "getVd_Filial", {pf::Variant(pf::FiliProc())}, *cdsVd_Filial);
    // Code first: a change of the code empties the name.
    medCdFilial->SetText(cdsVd_FilialCDFILIAL->AsString());
    edtNmFilial->SetText(cdsVd_FilialNMFILIAL->AsString());
    depIniDtExp->Clear();
    depFinDtExp->Clear();
}

void TfrmDevGerRel::FormShow(pf::TComponent*) { medCdFilial->SetFocus(); }

void TfrmDevGerRel::FormClose(pf::TComponent* sender, pf::TCloseAction& action)
{
    pf::TfrmDadosGerRel::FormClose(sender, action);
    bostcriado = false;
    netDevGerRel->Close();
}

}  // namespace Cli_dgx51200
