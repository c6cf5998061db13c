/*
 * Shows a caption as the title of a Qt group box and reads it from the layout, leaving other
 * properties to TControl.
 */
#include "forms/GroupBox.h"

#include "core/Cp1252.h"
#include "components/Layout.h"

namespace pf {

TGroupBox::TGroupBox(TComponent* owner) : QGroupBox(NewWidgetParent()), TControl(owner, this)
{
    SetTabStop(false);
}

void TGroupBox::SetCaption(const std::string& caption)
{
    // Stored before UpdateAccessibleName, because the default accessible name is this member.
    caption_ = caption;
    setTitle(toQString(caption));
    UpdateAccessibleName();
}

void TGroupBox::ReadProperty(std::string_view name, const QJsonValue& value, LayoutContext& ctx)
{
    if (name == "Caption") SetCaption(ctx.Text(value));
    else TControl::ReadProperty(name, value, ctx);
}

}  // namespace pf
