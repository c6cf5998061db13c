#include "utils/ButtonFlat.h"

#include "components/Layout.h"

#include <QContextMenuEvent>
#include <QMenu>

namespace pf {

PF_REGISTER_CLASS(TButtonFlat)

TButtonFlat::TButtonFlat(TComponent* owner) : TSpeedButton(owner) { SetFlat(true); }

void TButtonFlat::SetDropDownMenu(QMenu* menu)
{
    setMenu(menu);
    // Held down: the menu; clicked: the button's own action, with no menu in the way.
    setPopupMode(QToolButton::DelayedPopup);
}

void TButtonFlat::contextMenuEvent(QContextMenuEvent* event)
{
    QMenu* dropDown = menu();
    if (!dropDown || !isEnabled()) {
        TSpeedButton::contextMenuEvent(event);
        return;
    }
    // Below the button, where holding it down opens the same menu.
    dropDown->popup(mapToGlobal(rect().bottomLeft()));
    event->accept();
}

}  // namespace pf
