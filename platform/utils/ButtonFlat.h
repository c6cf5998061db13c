#pragma once
#include "core/Api.h"
#include "forms/SpeedButton.h"

namespace pf {

// The toolbar and search button of the screens: flat by default, with Glyph, NumGlyphs, Flat,
// Enabled and OnClick from its base. It never takes the focus, so clicking it runs no exit
// handler of the field the user is in.
class PF_API TButtonFlat : public TSpeedButton {
public:
    explicit TButtonFlat(TComponent* owner = nullptr);
};

}  // namespace pf
