#pragma once
#include "core/Api.h"
#include "forms/Control.h"

#include <QFrame>

namespace pf {

enum class TBevelCut { bvNone, bvLowered, bvRaised, bvSpace };

// A container drawn with a one-pixel bevel around its edge.
class PF_API TPanel : public QFrame, public TControl {
protected:
    bool event(QEvent* event) override { return ControlEvent(event) || QFrame::event(event); }

public:
    explicit TPanel(TComponent* owner = nullptr);

    // bvNone and bvSpace draw nothing.
    TBevelCut BevelOuter() const { return bevelOuter_; }
    void SetBevelOuter(TBevelCut cut);

    void ReadProperty(std::string_view name, const QJsonValue& value, LayoutContext& ctx) override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    TBevelCut bevelOuter_ = TBevelCut::bvRaised;
};

}  // namespace pf
