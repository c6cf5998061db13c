#pragma once
#include <QObject>

class QWidget;

namespace pf {

class TControl;

// The control that a widget belongs to: the widget itself or its nearest ancestor that is one.
TControl* NearestControl(QWidget* widget);

// Watches a control's widget for what Qt does not signal: key-downs for OnKeyDown, mouse clicks
// for controls without a clicked signal, resizes for aligned children.
class ControlEventFilter : public QObject {
public:
    explicit ControlEventFilter(TControl& control) : control_(control) {}
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    TControl& control_;
};

}  // namespace pf
