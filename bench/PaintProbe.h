#pragma once
#include "Measure.h"

#include <QObject>

#include <functional>

class QWidget;

// Notes when a table view's rows are first painted: the moment a user sees the list. Installed
// on the application, it lets the paint run, takes the time just after it, and then runs next
// (from the event loop, so that a dialog may be closed from there).
namespace bench {

class PaintProbe : public QObject {
public:
    explicit PaintProbe(std::function<void()> next = {});
    ~PaintProbe() override;
    // Waits for the next first paint; the time is kept in Painted().
    void Arm() { armed_ = true; }
    bool Done() const { return !armed_; }
    Clock::time_point Painted() const { return painted_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    std::function<void()> next_;
    bool armed_ = false;
    Clock::time_point painted_{};
};

// Notes the end of a window's first paint: the paint of a window and its children runs in one
// go, so the first turn of the event loop after any of them has begun comes after all of them.
// Then runs next.
class WindowPaintProbe : public QObject {
public:
    WindowPaintProbe(std::function<bool(QWidget*)> isTarget, std::function<void()> next);
    ~WindowPaintProbe() override;
    void Arm() { armed_ = true; }
    Clock::time_point Shown() const { return shown_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    std::function<bool(QWidget*)> isTarget_;
    std::function<void()> next_;
    bool armed_ = false;
    Clock::time_point shown_{};
};

}  // namespace bench
