#pragma once
#include "core/Api.h"

namespace pf {

// The name of the product's folders, "dgx51200": the user's settings and reports
// (~/.config/<it>, ~/.local/share/<it>), the installed report definitions (<prefix>/share/<it>)
// and the printer settings all live under it. The build's install rules use the same name.
PF_API const char* ProductFolder();

}  // namespace pf
