#pragma once
#include "components/Component.h"
#include "forms/KeyCodes.h"

#include <cstdint>
#include <functional>

namespace pf {

// A key-down handler may set key to 0 to swallow the key.
using TKeyEvent = std::function<void(TComponent* sender, std::uint16_t& key, TShiftState shift)>;

enum class TCloseAction { caNone, caHide, caFree, caMinimize };
using TCloseEvent = std::function<void(TComponent* sender, TCloseAction& action)>;

// Modal results, as ShowModal returns them and a test answers a dialog.
inline constexpr int mrNone = 0, mrOk = 1, mrCancel = 2;

}  // namespace pf
