#pragma once
#include <QObject>

class QWidget;

namespace pf {

class TControl;
class TForm;

// Keeps a form's active control itself, instead of trusting the order of Qt's focus-out events,
// because the screens' exit handlers check and fit a field only when the user really leaves it: the control that had the focus gets its exit event when the
// focus moves to another control of the same form (never when a message box, a popup or another
// window takes it), and a handler that moves the focus back keeps it there. The control that was
// about to receive the focus then never counts as entered and gets no exit event of its own.
class FocusTracker : public QObject {
public:
    explicit FocusTracker(TForm& form);

    // The control that has the focus, or will have it once the window is active again.
    TControl* Active() const { return changing_ ? requested_ : active_; }
    // Moves the focus to target (a program's SetFocus, Tab): the exit handler of the control
    // that loses it runs first, synchronously.
    void MoveTo(TControl* target);
    // Puts Qt's focus back on the active control.
    void Restore();
    void Forget(TControl* control);
    void Stop() { stopped_ = true; }

private:
    void QtFocusChanged(QWidget* old, QWidget* now);
    void GiveQtFocus(TControl* control);

    TForm& form_;
    TControl* active_ = nullptr;
    TControl* requested_ = nullptr;
    bool changing_ = false;
    bool stopped_ = false;
};

}  // namespace pf
