/*
 * Puts an open screen into a known state in one pass: it blanks three fields, moves the focus,
 * then writes the texts, the radios and the code lists.
 */
#include "CriteriaState.h"

namespace dgx::test {

void Apply(Cli_dgx51200::TfrmDevGerRel& f, const CriteriaState& s)
{
    for (pf::TMaskEdit* e : {f.medCdFilial, static_cast<pf::TMaskEdit*>(f.depIniDtExp),
                             static_cast<pf::TMaskEdit*>(f.depFinDtExp)})
        e->SetText("");
    f.rdbTClie->SetFocus();
    f.medCdFilial->SetText(s.branch);
    // The first number before the last: writing the first empties the last.
    f.medIniNrOrca->SetText(s.ini);
    f.medFinNrOrca->SetText(s.fin);
    f.depIniDtExp->SetText(s.dIni);
    f.depFinDtExp->SetText(s.dFin);
    (s.clientList ? f.rdbLClie : f.rdbTClie)->SetChecked(true);
    (s.departmentList ? f.rdbLDep : f.rdbTDep)->SetChecked(true);
    Cli_dgx51200::stClie = s.clients;
    Cli_dgx51200::stDep = s.departments;
}

}  // namespace dgx::test
