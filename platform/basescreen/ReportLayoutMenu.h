#pragma once
#include "core/Api.h"

#include <functional>
#include <string>

namespace pf {

class TButtonFlat;

// Gives a report button the menu of the layouts it can run: the report's definition and the
// user's saved copies, the one in use checked, listed anew each time the menu opens. Choosing
// one remembers it for the user and clicks the button, so the button's handler (a derived
// screen's checks first) runs with it; a copy that cannot be used is refused with its fault
// and the choice stays as it was. reportCode gives the report's code when the menu opens. A
// button that has a menu already keeps it.
PF_API void AttachReportLayoutMenu(TButtonFlat& button, std::function<std::string()> reportCode);

}  // namespace pf
