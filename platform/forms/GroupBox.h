#pragma once
#include "core/Api.h"
#include "forms/Control.h"

#include <QGroupBox>

namespace pf {

// A framed, captioned container; its children's places count from its top-left corner.
class PF_API TGroupBox : public QGroupBox, public TControl {
protected:
    bool event(QEvent* event) override { return ControlEvent(event) || QGroupBox::event(event); }

public:
    explicit TGroupBox(TComponent* owner = nullptr);

    const std::string& Caption() const { return caption_; }
    void SetCaption(const std::string& caption);

    void ReadProperty(std::string_view name, const QJsonValue& value, LayoutContext& ctx) override;

protected:
    std::string DefaultAccessibleName() const override { return caption_; }

private:
    std::string caption_;
};

}  // namespace pf
