/*
 * Ties Qt's check box to TControl's caption, focus and click handling.
 */
#include "forms/CheckBox.h"

#include "core/Cp1252.h"
#include "components/Layout.h"

namespace pf {

TCheckBox::TCheckBox(TComponent* owner) : QCheckBox(NewWidgetParent()), TControl(owner, this)
{
    // TControl's constructor has already set a policy, but a virtual call made there cannot reach
    // this class's TakesFocus, so it is set again.
    UpdateFocusPolicy();
    connect(this, &QAbstractButton::toggled, this, [this] { DoClick(); });
}

void TCheckBox::SetCaption(const std::string& caption)
{
    caption_ = caption;
    setText(toQString(caption));
    UpdateAccessibleName();
}

void TCheckBox::ReadProperty(std::string_view name, const QJsonValue& value, LayoutContext& ctx)
{
    if (name == "Caption") SetCaption(ctx.Text(value));
    else if (name == "Checked") SetChecked(ctx.Bool(value));
    else TControl::ReadProperty(name, value, ctx);
}

}  // namespace pf
