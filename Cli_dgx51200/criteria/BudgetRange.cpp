#include "TfrmDevGerRel.h"

#include "utils/Errors.h"
#include "core/Text.h"

namespace Cli_dgx51200 {

void TfrmDevGerRel::medIniNrOrcaChange(pf::TComponent*) { medFinNrOrca->SetText(""); }

void TfrmDevGerRel::medIniNrOrcaExit(pf::TComponent*)
{
    medIniNrOrca->SetText(pf::Ajusta(medIniNrOrca->Text(), 10));
    if (pf::EmptyString(medFinNrOrca->Text())) medFinNrOrca->SetText(medIniNrOrca->Text());
}

void TfrmDevGerRel::medFinNrOrcaExit(pf::TComponent*)
{
    medFinNrOrca->SetText(pf::Ajusta(medFinNrOrca->Text(), 10));
}

void TfrmDevGerRel::Vd_NrOrca()
{
    const std::string ini = medIniNrOrca->Text();
    const std::string fin = medFinNrOrca->Text();
    // std::string compares as unsigned bytes, the longer text greater when one begins with
    // the other: the order of the budget numbers, with no locale and no reading as numbers.
    if (ini.compare(fin) > 0 && !pf::EmptyString(fin)) {
        medIniNrOrca->SetFocus();
        pf::MensErro(msgPadrao->Msg("IniOrca>FiniOrca"), true);
    }
    if (!pf::EmptyString(ini) && pf::EmptyString(fin)) {
        medFinNrOrca->SetFocus();
        pf::MensErro(msgPadrao->Msg("Inf_FiniOrca"), true);
    } else if (pf::EmptyString(ini) && !pf::EmptyString(fin)) {
        medIniNrOrca->SetFocus();
        pf::MensErro(msgPadrao->Msg("inf_IniOrca"), true);
    }
}

}  // namespace Cli_dgx51200
