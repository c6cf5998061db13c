#include "forms/RadioButton.h"

#include "core/Cp1252.h"
#include "components/Layout.h"

namespace pf {

TRadioButton::TRadioButton(TComponent* owner) : QRadioButton(NewWidgetParent()), TControl(owner, this)
{
    UpdateFocusPolicy();
    SetTabStop(false);
    // toggled(true) comes after the radio that was checked before has let go, so the handler
    // sees the group's new choice. Checking the checked radio again toggles nothing.
    connect(this, &QAbstractButton::toggled, this, [this](bool on) {
        SetTabStop(on);
        if (on) DoClick();
    });
}

void TRadioButton::SetCaption(const std::string& caption)
{
    caption_ = caption;
    setText(toQString(caption));
    UpdateAccessibleName();
}

void TRadioButton::SetChecked(bool checked)
{
    if (checked || !isChecked()) {
        setChecked(checked);
        return;
    }
    // Qt keeps one radio of a group checked at all times; the program may clear them all.
    setAutoExclusive(false);
    setChecked(false);
    setAutoExclusive(true);
}

void TRadioButton::DoClick()
{
    if (EventsMuted() || !OnClick) return;
    const TNotifyEvent fn = OnClick;
    Dispatch([&] { fn(this); });
}

void TRadioButton::ReadProperty(std::string_view name, const QJsonValue& value, LayoutContext& ctx)
{
    if (name == "Caption") SetCaption(ctx.Text(value));
    else if (name == "Checked") SetChecked(ctx.Bool(value));
    else if (name == "OnClick") OnClick = ctx.Handler<TNotifyEvent>(value);
    else TControl::ReadProperty(name, value, ctx);
}

}  // namespace pf
