#pragma once
#include "core/Api.h"
#include "forms/Control.h"

#include <QCheckBox>

namespace pf {

// A check box; OnClick runs on every change of Checked, by the user or the program.
class PF_API TCheckBox : public QCheckBox, public TControl {
protected:
    bool event(QEvent* event) override { return ControlEvent(event) || QCheckBox::event(event); }

public:
    explicit TCheckBox(TComponent* owner = nullptr);

    const std::string& Caption() const { return caption_; }
    void SetCaption(const std::string& caption);
    bool Checked() const { return isChecked(); }
    void SetChecked(bool checked) { setChecked(checked); }

    void ReadProperty(std::string_view name, const QJsonValue& value, LayoutContext& ctx) override;

protected:
    std::string DefaultAccessibleName() const override { return caption_; }
    bool TakesFocus() const override { return true; }

private:
    std::string caption_;
};

}  // namespace pf
