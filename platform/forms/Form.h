#pragma once
#include "core/Api.h"
#include "components/Layout.h"
#include "forms/Control.h"

#include <QDialog>

#include <string>
#include <vector>

namespace pf {

class FocusTracker;
class TApplication;

enum class TFormBorderStyle { bsNone, bsSingle, bsSizeable, bsDialog, bsToolWindow, bsSizeToolWin };
enum class TWindowState { wsNormal, wsMinimized, wsMaximized };

// A screen. A form class lists its layout files in its constructor, base class first, registers
// its event handlers by name and publishes its component references; pf::Application().CreateForm
// then reads the layouts, binds the references and raises OnCreate.
class PF_API TForm : public QDialog, public TControl {
protected:
    bool event(QEvent* event) override { return ControlEvent(event) || QDialog::event(event); }

public:
    explicit TForm(TComponent* owner = nullptr);
    ~TForm() override;

    const std::string& Caption() const { return caption_; }
    void SetCaption(const std::string& caption);
    TFormBorderStyle BorderStyle() const { return borderStyle_; }
    void SetBorderStyle(TFormBorderStyle style);
    // The client area is exactly this size.
    int ClientWidth() const;
    int ClientHeight() const;
    void SetClientWidth(int width);
    void SetClientHeight(int height);
    TWindowState WindowState() const;
    void SetWindowState(TWindowState state);

    // Shows the form modally and returns its modal result. The application-wide cursor is the
    // normal one meanwhile and is put back on return. When OnClose left caFree, the form has
    // destroyed itself by the time this returns.
    int ShowModal();
    // Shows the form without waiting.
    void Show();
    // Runs OnClose with the close action (caHide for a start); caNone keeps the form open.
    void Close();
    // A result other than mrNone closes the modal form with that result.
    void SetModalResult(int result);

    // The control that has (or will have, once the window is active) the focus.
    TControl* ActiveControl() const;
    // Moves the focus to control, running the exit handler of the control that loses it.
    void FocusControl(TControl* control);
    // Gives the Qt focus back to the active control (after a message box closed, for one).
    void RestoreFocus();
    // The controls that Tab visits, in order: TabOrder among siblings, depth first through
    // containers, leaving out what is disabled, hidden or no tab stop.
    std::vector<TControl*> TabSequence() const;

    TNotifyEvent OnCreate;
    TNotifyEvent OnShow;
    TCloseEvent OnClose;

    bool CanFocus() const override;
    void SetFocus() override;
    void ReadProperty(std::string_view name, const QJsonValue& value, LayoutContext& ctx) override;

protected:
    // A layout file of this form's class; the base class's come first, each derived class adds
    // its own "inherited" file after them.
    void AddLayout(const std::string& path) { layouts_.push_back(path); }
    // Binds member to the component of that name once the layouts are read.
    template <class T>
    void Publish(const std::string& name, T*& member)
    {
        publisher_.Add(name, member);
    }

    void showEvent(QShowEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    bool focusNextPrevChild(bool next) override;

private:
    friend class TApplication;
    friend class FocusTracker;
    friend class TControl;
    // The second phase of creation, run by TApplication::CreateForm.
    void Initialize();
    void BuildTabOrder();
    void ApplySizeRules();
    // Moves the focus as Tab (forward) or Shift+Tab does; false when there is nowhere to go.
    bool SelectNext(bool forward);
    // Asks OnClose; true when the form may close.
    bool QueryClose();
    void ControlDestroyed(TControl* control);
    void done(int result) override;

    std::vector<std::string> layouts_;
    Publisher publisher_;
    FocusTracker* focus_ = nullptr;
    std::string caption_;
    TFormBorderStyle borderStyle_ = TFormBorderStyle::bsSizeable;
    TWindowState pendingState_ = TWindowState::wsNormal;
    int modalResult_ = mrNone;
    TCloseAction closeAction_ = TCloseAction::caHide;
    int clientWidth_ = 0;
    int clientHeight_ = 0;
    bool destroying_ = false;
    bool closing_ = false;
};

}  // namespace pf
