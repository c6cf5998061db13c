#pragma once
// The unit's public face: the host's entry, the screen's creation routine and the unit state.
#include "components/Component.h"
#include "core/Variant.h"

#include <string>

#define DGX_API __attribute__((visibility("default")))

namespace Cli_dgx51200 {

class TfrmDevGerRel;

// The criteria screen of the latest entry; reads as empty once that screen is gone.
DGX_API extern pf::Guarded<TfrmDevGerRel> frmDevGerRel;
// True from the screen's creation until its close.
DGX_API extern bool bostcriado;
// Code lists of the chosen clients and departments; they outlive the screen and last as long
// as the package stays loaded.
DGX_API extern std::string stClie;
DGX_API extern std::string stDep;

// Creates the screen (or reuses the one not yet closed), presets the budget range with nrOrca
// and shows it modally; returns when the screen has closed.
DGX_API void CriaDevGerRel(const std::string& nrOrca);

}  // namespace Cli_dgx51200

// The host's entry, exported under this plain name: the budget number as a variant (a text,
// a whole number or empty). Returns when the screen has closed.
extern "C" DGX_API void IniProc(const pf::Variant& nrOrca);
