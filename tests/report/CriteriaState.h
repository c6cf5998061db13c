#pragma once
// The criteria of the screen as one value, written into the screen in one go.
#include "TfrmDevGerRel.h"

namespace dgx::test {

struct CriteriaState {
    const char* branch = "";
    const char* ini = "";
    const char* fin = "";
    const char* dIni = "";
    const char* dFin = "";
    bool clientList = false;
    const char* clients = "";  // stClie
    bool departmentList = false;
    const char* departments = "";  // stDep
};

// Writes the state into the fields, the radios and the unit's code lists, with the focus left on
// the client group's "Todos" radio. No exit handler sees the new texts: the fields are emptied
// before the focus leaves them and written once it has.
void Apply(Cli_dgx51200::TfrmDevGerRel& f, const CriteriaState& s);

}  // namespace dgx::test
