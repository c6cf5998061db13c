#include "forms/FocusTracker.h"

#include "forms/Control.h"
#include "forms/Form.h"

#include <QApplication>

namespace pf {

FocusTracker::FocusTracker(TForm& form) : QObject(&form), form_(form)
{
    connect(qApp, &QApplication::focusChanged, this,
            [this](QWidget* old, QWidget* now) { QtFocusChanged(old, now); });
}

void FocusTracker::QtFocusChanged(QWidget*, QWidget* now)
{
    if (stopped_ || !now || now->window() != static_cast<QWidget*>(&form_)) return;
    TControl* control = NearestControl(now);
    if (!control || control == &form_) return;
    MoveTo(control);
}

void FocusTracker::MoveTo(TControl* target)
{
    if (changing_) {
        // An exit handler is running and sends the focus elsewhere: that is where it ends up.
        requested_ = target;
        GiveQtFocus(target);
        return;
    }
    if (target == active_) {
        GiveQtFocus(target);
        return;
    }
    TControl* leaving = active_;
    changing_ = true;
    requested_ = target;
    if (leaving) leaving->DoExit();
    TControl* arrived = requested_;
    changing_ = false;
    active_ = arrived;
    if (arrived) GiveQtFocus(arrived);
}

void FocusTracker::Restore()
{
    if (TControl* c = Active()) GiveQtFocus(c);
}

void FocusTracker::GiveQtFocus(TControl* control)
{
    if (!control || !control->CanFocus()) return;
    QWidget* w = control->Widget();
    // Setting the focus of an inactive window only marks the widget; Qt focuses it on activation.
    if (!w->hasFocus()) w->setFocus(Qt::OtherFocusReason);
}

void FocusTracker::Forget(TControl* control)
{
    if (active_ == control) active_ = nullptr;
    if (requested_ == control) requested_ = nullptr;
}

}  // namespace pf
