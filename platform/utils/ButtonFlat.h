#pragma once
#include "core/Api.h"
#include "forms/SpeedButton.h"

class QMenu;

namespace pf {

// The toolbar and search button of the screens: flat by default, with Glyph, NumGlyphs, Flat,
// Enabled and OnClick from its base. It never takes the focus, so clicking it runs no exit
// handler of the field the user is in.
class PF_API TButtonFlat : public TSpeedButton {
public:
    explicit TButtonFlat(TComponent* owner = nullptr);

    // A menu of choices for what the button does, opened by a right-click or by holding the
    // button down; a plain click still runs OnClick at once. The button keeps its size: the
    // style marks it with a small arrow in its corner. The menu opens as a popup, so the focus
    // stays in the field the user is in. nullptr takes the menu away.
    void SetDropDownMenu(QMenu* menu);

protected:
    void contextMenuEvent(QContextMenuEvent* event) override;
};

}  // namespace pf
