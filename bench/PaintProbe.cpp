/*
 * Two application-wide event filters that time a paint. Each does nothing until armed, disarms
 * itself at its first match and leaves next to a later turn of the event loop. The QApplication
 * must exist before them and outlive them.
 */
#include "PaintProbe.h"

#include <QApplication>
#include <QEvent>
#include <QTableView>
#include <QTimer>

namespace bench {

PaintProbe::PaintProbe(std::function<void()> next) : next_(std::move(next)) { qApp->installEventFilter(this); }

PaintProbe::~PaintProbe() { qApp->removeEventFilter(this); }

bool PaintProbe::eventFilter(QObject* watched, QEvent* event)
{
    if (!armed_ || event->type() != QEvent::Paint) return false;
    auto* widget = qobject_cast<QWidget*>(watched);
    // A table view paints its rows on its viewport, a child widget, so paints of its headers or
    // frame do not count.
    auto* view = widget ? qobject_cast<QTableView*>(widget->parentWidget()) : nullptr;
    if (!view || view->viewport() != widget) return false;
    armed_ = false;
    watched->event(event);  // the paint itself, so that the time taken after it includes it
    painted_ = Clock::now();
    if (next_) QTimer::singleShot(0, qApp, next_);
    // The event has already been handled above; returning false would paint a second time.
    return true;
}

WindowPaintProbe::WindowPaintProbe(std::function<bool(QWidget*)> isTarget, std::function<void()> next)
    : isTarget_(std::move(isTarget)), next_(std::move(next))
{
    qApp->installEventFilter(this);
}

WindowPaintProbe::~WindowPaintProbe() { qApp->removeEventFilter(this); }

bool WindowPaintProbe::eventFilter(QObject* watched, QEvent* event)
{
    if (!armed_ || event->type() != QEvent::Paint) return false;
    auto* w = qobject_cast<QWidget*>(watched);
    if (!w || !isTarget_(w->window())) return false;
    armed_ = false;
    // The probe must still exist when this turn comes, and next_ must be set, as it is called
    // unchecked.
    QTimer::singleShot(0, qApp, [this] {
        shown_ = Clock::now();
        next_();
    });
    return false;
}

}  // namespace bench
