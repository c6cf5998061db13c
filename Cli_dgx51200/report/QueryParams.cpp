#include "TfrmDevGerRel.h"

#include "reportkit/ReportDesignerDialog.h"
#include "utils/ClientSettings.h"
#include "core/Text.h"

namespace Cli_dgx51200 {
namespace {

// A list criterion: "Todos" sends empty text and the flag "T", whatever the code list still
// holds from an earlier pick; "Lista" sends the code list as it stands.
void setListGroup(pf::TParams& params, const char* codes, const char* flag, bool all, const std::string& codeList)
{
    params.ParamByName(codes).SetAsVariant(pf::Variant(all ? std::string() : codeList));
    params.ParamByName(flag).SetAsVariant(pf::Variant(all ? std::string("T") : std::string()));
}

}  // namespace

// Writes the criteria into the report's parameters. A group is filled only when the report
// declares its guard names; its flag parameter is then required, and a missing one ends the
// call with the parameter list's not-found error after the earlier groups were set.
void TfrmDevGerRel::rpddPadraoBeforeGetQueryParams(pf::TParams& Params, bool&)
{
    const std::string processBranch = pf::FiliProc();

    if (pf::ExistParam(Params, "P_CDFILIAL")) Params.ParamByName("P_CDFILIAL").SetAsString(medCdFilial->Text());
    if (pf::ExistParam(Params, "P_CDFILIPEDORC")) Params.ParamByName("P_CDFILIPEDORC").SetAsString(processBranch);

    if (pf::ExistParam(Params, "P_INIORCA") && pf::ExistParam(Params, "P_FINORCA")) {
        if (pf::EmptyString(medIniNrOrca->Text()) && pf::EmptyString(medFinNrOrca->Text())) {
            Params.ParamByName("P_INIORCA").SetAsString("");
            Params.ParamByName("P_FINORCA").SetAsString("");
            Params.ParamByName("P_TNRORCAEVENTO").SetAsString("T");
        } else {
            Params.ParamByName("P_INIORCA").SetAsString(medIniNrOrca->Text());
            Params.ParamByName("P_FINORCA").SetAsString(medFinNrOrca->Text());
            Params.ParamByName("P_TNRORCAEVENTO").SetAsString("");
        }
    }

    if (pf::ExistParam(Params, "P_INIDTENTRSAID") && pf::ExistParam(Params, "P_FINDTENTRSAID")) {
        if (!pf::EmptyString(depIniDtExp->Text()) && !pf::EmptyString(depFinDtExp->Text())) {
            Params.ParamByName("P_INIDTENTRSAID").SetAsVariant(pf::Variant(pf::DateTime{depIniDtExp->GetDate()}));
            Params.ParamByName("P_FINDTENTRSAID").SetAsVariant(pf::Variant(pf::DateTime{depFinDtExp->GetDate()}));
            Params.ParamByName("P_TDTENTRSAID").SetAsVariant(pf::Variant(std::string()));
        } else {
            Params.ParamByName("P_INIDTENTRSAID").SetAsVariant(pf::Variant(std::string()));
            Params.ParamByName("P_FINDTENTRSAID").SetAsVariant(pf::Variant(std::string()));
            Params.ParamByName("P_TDTENTRSAID").SetAsVariant(pf::Variant("T"));
        }
    }

    if (pf::ExistParam(Params, "P_CDCLIENTE"))
        setListGroup(Params, "P_CDCLIENTE", "P_TCDCLIENTE", rdbTClie->Checked(), stClie);
    if (pf::ExistParam(Params, "P_CDDEPTO")) setListGroup(Params, "P_CDDEPTO", "P_TCDDEPTO", rdbTDep->Checked(), stDep);
}

}  // namespace Cli_dgx51200
