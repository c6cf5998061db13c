// The screen's criteria as the keys of a criteria file: what the batch run writes into which
// control, and what "Salvar critérios..." of the preview reads back. The code lists are the
// unit's, which the list pickers fill.
#include "TfrmDevGerRel.h"

namespace Cli_dgx51200 {

void TfrmDevGerRel::nameCriteriaFields()
{
    using Kind = pf::ReportCriterionField::Kind;
    // The labels are the captions the screen shows around each field.
    const std::string budget = grbNrOrca->Caption(), dates = grbDtExp->Caption();
    SetCriteriaFields({
        {"branch", lblFilial->Caption(), Kind::Text, "medCdFilial", {}, {}, {}},
        {"budget-from", budget + " " + lblIniNrOrca->Caption(), Kind::Text, "medIniNrOrca", {}, {}, {}},
        {"budget-to", budget + " " + lblFinNrOrca->Caption(), Kind::Text, "medFinNrOrca", {}, {}, {}},
        {"date-from", dates + " " + lblIniDtExp->Caption(), Kind::Date, "depIniDtExp", {}, {}, {}},
        {"date-to", dates + " " + lblFinDtExp->Caption(), Kind::Date, "depFinDtExp", {}, {}, {}},
        {"clients", grbCliente->Caption(), Kind::CodeList, "rdbLClie", "rdbTClie", "sbtPesqClie", [] { return stClie; }},
        {"departments", grbDepartamento->Caption(), Kind::CodeList, "rdbLDep", "rdbTDep", "sbtPesqDep",
         [] { return stDep; }},
    });
}

}  // namespace Cli_dgx51200
