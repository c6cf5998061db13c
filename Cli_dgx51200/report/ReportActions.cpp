#include "TfrmDevGerRel.h"

namespace Cli_dgx51200 {

// The four checks in their fixed order. The first fault shows its message and ends the click
// by the silent abort, so the base screen's action runs only when all pass.
void TfrmDevGerRel::checkCriteria()
{
    Vd_Filial(true);
    Vd_NrOrca();
    Vd_DtExp();
    Vd_Clie_Dpto();
}

void TfrmDevGerRel::sbtPreviewClick(pf::TComponent* sender)
{
    checkCriteria();
    pf::TfrmDadosGerRel::sbtPreviewClick(sender);
}

void TfrmDevGerRel::sbtPrintClick(pf::TComponent* sender)
{
    checkCriteria();
    pf::TfrmDadosGerRel::sbtPrintClick(sender);
}

void TfrmDevGerRel::sbtReportEditClick(pf::TComponent* sender)
{
    checkCriteria();
    pf::TfrmDadosGerRel::sbtReportEditClick(sender);
}

}  // namespace Cli_dgx51200
