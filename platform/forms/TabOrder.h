#pragma once
#include <vector>

namespace pf {

class TControl;

// Every control inside root in tab order: siblings by TabOrder (creation order among equals),
// each container followed by its own children.
std::vector<TControl*> TabOrderOf(const TControl& root);
// Whether Tab stops at the control: it takes the focus, is a tab stop, enabled and visible.
bool IsTabStop(const TControl& control);

}  // namespace pf
