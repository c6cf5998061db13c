#pragma once
#include "core/Api.h"
#include "forms/Control.h"

#include <QWidget>

namespace pf {

enum class TBevelShape { bsBox, bsFrame, bsTopLine, bsBottomLine, bsLeftLine, bsRightLine, bsSpacer };

// A drawn line or frame, lowered into the surface, that holds nothing and takes no input.
class PF_API TBevel : public QWidget, public TControl {
protected:
    bool event(QEvent* event) override { return ControlEvent(event) || QWidget::event(event); }

public:
    explicit TBevel(TComponent* owner = nullptr);

    TBevelShape Shape() const { return shape_; }
    void SetShape(TBevelShape shape);

    void ReadProperty(std::string_view name, const QJsonValue& value, LayoutContext& ctx) override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    TBevelShape shape_ = TBevelShape::bsBox;
};

}  // namespace pf
