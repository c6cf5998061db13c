#pragma once
#include "core/Api.h"
#include "forms/Control.h"

#include <QWidget>

namespace pf {

enum class TBevelShape { bsBox, bsFrame, bsTopLine, bsBottomLine, bsLeftLine, bsRightLine, bsSpacer };
enum class TBevelStyle { bsLowered, bsRaised };

// A drawn line or frame that holds nothing and takes no input.
class PF_API TBevel : public QWidget, public TControl {
protected:
    bool event(QEvent* event) override { return ControlEvent(event) || QWidget::event(event); }

public:
    explicit TBevel(TComponent* owner = nullptr);

    TBevelShape Shape() const { return shape_; }
    void SetShape(TBevelShape shape);
    TBevelStyle Style() const { return style_; }
    void SetStyle(TBevelStyle style);

    void ReadProperty(std::string_view name, const QJsonValue& value, LayoutContext& ctx) override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    TBevelShape shape_ = TBevelShape::bsBox;
    TBevelStyle style_ = TBevelStyle::bsLowered;
};

}  // namespace pf
