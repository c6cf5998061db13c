#pragma once
#include "core/Api.h"
#include "forms/Control.h"

#include <QRadioButton>

namespace pf {

// Radio buttons of one parent exclude each other. OnClick runs once the group has taken the new
// choice, whether the user or the program (SetChecked(true)) made it; checking the radio that
// is already checked runs nothing. The checked radio is the group's tab stop.
class PF_API TRadioButton : public QRadioButton, public TControl {
protected:
    bool event(QEvent* event) override { return ControlEvent(event) || QRadioButton::event(event); }

public:
    explicit TRadioButton(TComponent* owner = nullptr);

    const std::string& Caption() const { return caption_; }
    void SetCaption(const std::string& caption);
    bool Checked() const { return isChecked(); }
    void SetChecked(bool checked);

    TNotifyEvent OnClick;

    void ReadProperty(std::string_view name, const QJsonValue& value, LayoutContext& ctx) override;

protected:
    std::string DefaultAccessibleName() const override { return caption_; }
    bool TakesFocus() const override { return true; }

private:
    void DoClick();

    std::string caption_;
};

}  // namespace pf
