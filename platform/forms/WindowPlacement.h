#pragma once
#include "core/Api.h"

class QWidget;

namespace pf {

// Where a window opens: at its own place when the whole window fits on the screen that holds
// that place; otherwise centred on that screen's available area (the desktop less its panels),
// a resizable window shrunk to it first. A layout's place is set for one desktop; on a smaller
// one, or at a larger scale, the window would open partly out of reach. Call it as the window
// is shown.
PF_API void KeepOnScreen(QWidget& window);

}  // namespace pf
