/*
 * Runs a window's life from layout to close. Initialize reads the layouts, binds the published
 * members and raises OnCreate; showing raises OnShow and picks a first focus; and closing a
 * visible form goes through done, which asks OnClose before Qt hides anything. Focus moves are
 * handed to the FocusTracker, which runs the exit handlers. The modal result and the close action
 * are kept in members, because ShowModal reads them only after its event loop has ended.
 */
#include "forms/Form.h"

#include "core/Cp1252.h"
#include "forms/FocusTracker.h"
#include "forms/LayoutEnums.h"
#include "forms/Screen.h"
#include "forms/TabOrder.h"
#include "forms/WindowPlacement.h"

#include <QKeyEvent>

namespace pf {
namespace {
// The frame of a classic window: what a form's outer Width and Height hold beyond the client area.
constexpr int kFrameWidth = 8;
// With these, a layout Height of 327 gives a client height of 300, and a Width of 408 a client
// width of 400.
constexpr int kFrameHeight = 27;
}  // namespace

TForm::TForm(TComponent* owner) : QDialog(nullptr), TControl(owner, this)
{
    // The tracker makes itself a QObject child of the form, so Qt deletes it after the destructor
    // body below has run.
    focus_ = new FocusTracker(*this);
    SetFont(TFont{});
    SetColor(clBtnFace);
    SetTabStop(false);
}

TForm::~TForm()
{
    // From here on the focus methods do nothing. The loop below relies on each component leaving
    // Components() as it is deleted; otherwise it would delete the same one twice.
    destroying_ = true;
    focus_->Stop();
    // The controls go while the form is still whole: their destruction moves Qt's focus around,
    // and those events must find a complete form.
    while (!Components().empty()) delete Components().back();
}

void TForm::SetCaption(const std::string& caption)
{
    caption_ = caption;
    setWindowTitle(toQString(caption));
    UpdateAccessibleName();
}

void TForm::SetBorderStyle(TFormBorderStyle style)
{
    borderStyle_ = style;
    ApplySizeRules();
}

int TForm::ClientWidth() const { return width(); }
int TForm::ClientHeight() const { return height(); }

void TForm::SetClientWidth(int width)
{
    clientWidth_ = width;
    ApplySizeRules();
}

void TForm::SetClientHeight(int height)
{
    clientHeight_ = height;
    ApplySizeRules();
}

void TForm::ApplySizeRules()
{
    // A client size of 0 means none was given, and the current one stays: with only the width set
    // to 640, the form becomes 640 by its present height.
    const QSize size(clientWidth_ > 0 ? clientWidth_ : width(), clientHeight_ > 0 ? clientHeight_ : height());
    const bool fixed = borderStyle_ != TFormBorderStyle::bsSizeable && borderStyle_ != TFormBorderStyle::bsSizeToolWin;
    if (fixed) {
        setFixedSize(size);
    } else {
        // Lifts the limits an earlier setFixedSize left, which would otherwise hold back the
        // resize.
        setMinimumSize(0, 0);
        setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
        resize(size);
    }
    setSizeGripEnabled(false);
    // Qt hides a visible window when its flags are set, so they change only while the form is not
    // shown.
    if (!isVisible()) {
        Qt::WindowFlags flags = windowFlags();
        flags.setFlag(Qt::MSWindowsFixedSizeDialogHint, fixed);
        flags.setFlag(Qt::FramelessWindowHint, borderStyle_ == TFormBorderStyle::bsNone);
        setWindowFlags(flags);
    }
}

TWindowState TForm::WindowState() const
{
    const Qt::WindowStates s = windowState();
    // Qt can hold both flags at once; a maximized form that is then minimized counts as minimized.
    if (s & Qt::WindowMinimized) return TWindowState::wsMinimized;
    if (s & Qt::WindowMaximized) return TWindowState::wsMaximized;
    return TWindowState::wsNormal;
}

void TForm::SetWindowState(TWindowState state)
{
    switch (state) {
    case TWindowState::wsNormal: setWindowState(Qt::WindowNoState); break;
    case TWindowState::wsMinimized: setWindowState(Qt::WindowMinimized); break;
    case TWindowState::wsMaximized: setWindowState(Qt::WindowMaximized); break;
    }
}

int TForm::ShowModal()
{
    const TCursor saved = Screen().Cursor();
    Screen().SetCursor(TCursor::crDefault);
    modalResult_ = mrNone;
    // Resets what an earlier showing left, so that an old caFree cannot destroy the form now. A
    // modal result set before this call is dropped too.
    closeAction_ = TCloseAction::caHide;
    exec();
    Screen().SetCursor(saved);
    // Copied first, since no member may be touched after the delete.
    const int result = modalResult_;
    if (closeAction_ == TCloseAction::caFree) delete this;
    return result;
}

void TForm::Show()
{
    show();
    activateWindow();
}

void TForm::Close()
{
    if (isModal()) done(mrCancel);
    else done(QDialog::Rejected);
}

void TForm::SetModalResult(int result)
{
    modalResult_ = result;
    if (result != mrNone && isVisible()) done(result);
}

bool TForm::QueryClose()
{
    TCloseAction action = TCloseAction::caHide;
    if (OnClose && !EventsMuted()) {
        // Calls a copy, so the handler may replace or clear OnClose while it runs.
        const TCloseEvent fn = OnClose;
        // A failing close handler keeps the form open, so that a refused close loses no input.
        if (!Dispatch([&] { fn(this, action); })) return false;
    }
    if (action == TCloseAction::caNone) return false;
    if (action == TCloseAction::caMinimize) {
        showMinimized();
        return false;
    }
    closeAction_ = action;
    return true;
}

void TForm::done(int result)
{
    // A done called from within the OnClose handler lands here and does not ask the handler a
    // second time.
    if (closing_ || !isVisible()) {
        QDialog::done(result);
        return;
    }
    closing_ = true;
    const bool mayClose = QueryClose();
    closing_ = false;
    if (!mayClose) {
        modalResult_ = mrNone;
        return;
    }
    // QDialog's Rejected is 0, the same as mrNone: a form closed without a result was cancelled.
    modalResult_ = result == QDialog::Rejected ? mrCancel : result;
    const bool modal = isModal();
    QDialog::done(result);
    // A modal form is freed by ShowModal once exec returns. A modeless one waits for the event
    // loop, since callers further up the stack may still be using it.
    if (!modal && closeAction_ == TCloseAction::caFree) deleteLater();
}

TControl* TForm::ActiveControl() const { return focus_->Active(); }

void TForm::FocusControl(TControl* control)
{
    if (destroying_) return;
    // Null, the form itself and controls of another form are ignored.
    if (control && control != this && control->Form() == this) focus_->MoveTo(control);
}

void TForm::RestoreFocus()
{
    if (!destroying_) focus_->Restore();
}

void TForm::ControlDestroyed(TControl* control)
{
    if (!destroying_) focus_->Forget(control);
}

std::vector<TControl*> TForm::TabSequence() const
{
    std::vector<TControl*> out;
    for (TControl* c : TabOrderOf(*this))
        if (IsTabStop(*c)) out.push_back(c);
    return out;
}

bool TForm::SelectNext(bool forward)
{
    const std::vector<TControl*> all = TabOrderOf(*this);
    if (all.empty()) return false;
    const auto n = static_cast<long>(all.size());
    // Without an active control the search starts just outside the list, so forward tries the
    // first control and backward the last.
    long start = forward ? -1 : n;
    if (TControl* current = ActiveControl())
        for (long i = 0; i < n; ++i)
            if (all[static_cast<size_t>(i)] == current) start = i;
    for (long step = 1; step <= n; ++step) {
        // Wraps at both ends. With four controls, forward from 3 gives 4 % 4 = 0; backward from 0
        // gives -1, which the added n turns into 3. The last step comes back to the current
        // control itself.
        const long i = ((start + (forward ? step : -step)) % n + n) % n;
        TControl* c = all[static_cast<size_t>(i)];
        if (IsTabStop(*c)) {
            focus_->MoveTo(c);
            return true;
        }
    }
    return false;
}

bool TForm::focusNextPrevChild(bool next)
{
    bool moved = false;
    // If the move fails with an exception, moved stays false and Qt is told that the focus did not
    // move.
    Dispatch([&] { moved = SelectNext(next); });
    return moved;
}

void TForm::BuildTabOrder()
{
    // Qt's own chain follows ours too, for the widgets Qt focuses by itself.
    QWidget* previous = nullptr;
    for (TControl* c : TabOrderOf(*this)) {
        if (c->Widget()->focusPolicy() == Qt::NoFocus) continue;
        if (previous) QWidget::setTabOrder(previous, c->Widget());
        previous = c->Widget();
    }
}

void TForm::Initialize()
{
    // The order matters: binding needs the components the layouts create, and OnCreate, itself
    // named in a layout, may use the bound members.
    LoadLayouts(*this, layouts_);
    publisher_.Bind(*this);
    BuildTabOrder();
    if (OnCreate) {
        const TNotifyEvent fn = OnCreate;
        Dispatch([&] { fn(this); });
    }
}

bool TForm::CanFocus() const { return isEnabled(); }

void TForm::SetFocus()
{
    activateWindow();
    RestoreFocus();
}

void TForm::showEvent(QShowEvent* event)
{
    if (!event->spontaneous()) KeepOnScreen(*this);
    QDialog::showEvent(event);
    // Spontaneous events come from the window system, as when a minimized window is restored; they
    // must not raise OnShow again.
    if (event->spontaneous()) return;
    if (OnShow && !EventsMuted()) {
        const TNotifyEvent fn = OnShow;
        Dispatch([&] { fn(this); });
    }
    // A form opens on its first tab stop unless it was told otherwise.
    if (!ActiveControl()) {
        // Chosen after OnShow, so that a focus set by the handler stands.
        const std::vector<TControl*> sequence = TabSequence();
        if (!sequence.empty()) focus_->MoveTo(sequence.front());
    }
}

void TForm::keyPressEvent(QKeyEvent* event)
{
    // A form closes on Escape only where a handler says so; QDialog would close it by itself.
    QWidget::keyPressEvent(event);
}

// Client sizes win over outer ones in either order: Width is skipped once a client width is set,
// and a later ClientWidth overwrites the one derived from Width.
void TForm::ReadProperty(std::string_view name, const QJsonValue& value, LayoutContext& ctx)
{
    if (name == "Caption") SetCaption(ctx.Text(value));
    else if (name == "BorderStyle")
        SetBorderStyle(ReadEnum<TFormBorderStyle>(
            value, ctx,
            {{"bsNone", TFormBorderStyle::bsNone}, {"bsSingle", TFormBorderStyle::bsSingle},
             {"bsSizeable", TFormBorderStyle::bsSizeable}, {"bsDialog", TFormBorderStyle::bsDialog},
             {"bsToolWindow", TFormBorderStyle::bsToolWindow}, {"bsSizeToolWin", TFormBorderStyle::bsSizeToolWin}}));
    else if (name == "ClientWidth") SetClientWidth(ctx.Int(value));
    else if (name == "ClientHeight") SetClientHeight(ctx.Int(value));
    else if (name == "Width") { if (clientWidth_ == 0) SetClientWidth(ctx.Int(value) - kFrameWidth); }
    else if (name == "Height") { if (clientHeight_ == 0) SetClientHeight(ctx.Int(value) - kFrameHeight); }
    else if (name == "OnCreate") OnCreate = ctx.Handler<TNotifyEvent>(value);
    else if (name == "OnShow") OnShow = ctx.Handler<TNotifyEvent>(value);
    else if (name == "OnClose") OnClose = ctx.Handler<TCloseEvent>(value);
    else TControl::ReadProperty(name, value, ctx);
}

}  // namespace pf
