#pragma once
#include "core/Api.h"
#include "components/Component.h"
#include "forms/Colors.h"
#include "forms/Events.h"
#include "forms/Fonts.h"

#include <optional>
#include <string>
#include <vector>

class QColor;
class QEvent;
class QWidget;

namespace pf {

class TForm;

// The base of every visual control: a component that is at the same time a Qt widget. Places are
// pixels in the parent's client area at 96 dpi and nothing but the program moves them.
class TControl;
// The control that a widget belongs to: the widget itself or its nearest ancestor that is one.
TControl* NearestControl(QWidget* widget);

class PF_API TControl : public TComponent {
public:
    ~TControl() override;

    QWidget* Widget() const { return widget_; }
    // The visual parent (a form, a group box, a panel); nullptr for a form.
    TControl* Parent() const { return parent_; }
    virtual void SetParent(TControl* parent);
    // The controls that have this one as parent, in the order they were put there.
    const std::vector<TControl*>& Controls() const { return children_; }
    // The form this control stands on; a form is its own.
    TForm* Form() const;

    int Left() const;
    int Top() const;
    int Width() const;
    int Height() const;
    void SetLeft(int v);
    void SetTop(int v);
    void SetWidth(int v);
    void SetHeight(int v);
    virtual void SetBounds(int left, int top, int width, int height);

    bool Enabled() const { return enabled_; }
    virtual void SetEnabled(bool enabled);

    const std::string& Hint() const { return hint_; }
    void SetHint(const std::string& hint);
    bool ShowHint() const { return showHint_; }
    void SetShowHint(bool show);
    bool ParentShowHint() const { return parentShowHint_; }
    void SetParentShowHint(bool fromParent);
    // The keys that run this control from anywhere on its form ("F5, Ctrl+Enter"), told in its
    // tooltip after the hint.
    const std::string& ShortcutText() const { return shortcutText_; }
    void SetShortcutText(const std::string& keys);

    int TabOrder() const { return tabOrder_; }
    void SetTabOrder(int order);
    bool TabStop() const { return tabStop_; }
    void SetTabStop(bool stop);

    TColor Color() const { return color_; }
    void SetColor(TColor color);
    // The font in effect: the control's own, or its parent's while ParentFont holds.
    TFont Font() const;
    void SetFont(const TFont& font);
    bool ParentFont() const { return !ownFont_; }
    void SetParentFont(bool fromParent);

    // What assistive technology reads: the layout's AccessibleName, or else the caption.
    std::string AccessibleName() const;
    void SetAccessibleName(const std::string& name);

    // Enabled and visible up to its form, and a kind of control that takes the focus.
    virtual bool CanFocus() const;
    bool Focused() const;
    // Moves the focus here as a user's Tab would: the exit handler of the control that loses it
    // runs first. Works while the form is not active (the control gets the focus when it is).
    // Throws pf::Exception when the control cannot take the focus.
    virtual void SetFocus();

    TNotifyEvent OnExit;
    TKeyEvent OnKeyDown;

    void SetName(const std::string& name) override;
    void ReadProperty(std::string_view name, const QJsonValue& value, LayoutContext& ctx) override;
    void SetParentComponent(TComponent* parent) override;
    void Loaded() override;

    // True while this control or its form is being read from a layout: events do not fire then.
    bool EventsMuted() const;

    // Entry points where Qt calls into us; each runs the event through the dispatcher.
    void DoExit();
    // Runs OnKeyDown; false when the handler swallowed the key.
    bool DoKeyDown(std::uint16_t& key, TShiftState shift);

protected:
    // self is this object's own widget part.
    TControl(TComponent* owner, QWidget* self);
    // The parent for a control's widget part as it is made: the widget of the control a layout
    // is placing it in, else none. Made there at once, the widget takes its parent's font and
    // style from the start instead of being laid out alone and again once moved.
    static QWidget* NewWidgetParent();

    // What the control does to its own value as the focus leaves it, before the exit handler
    // reads that value (a date field completes a two-digit year).
    virtual void Leaving() {}
    // What the accessible name falls back to: the caption of controls that have one.
    virtual std::string DefaultAccessibleName() const { return {}; }
    // Puts the background colour on the widget; controls that fill with another palette role
    // (edits) override it.
    virtual void ApplyColor(const QColor& color);
    // Whether this kind of control can hold the focus at all (edits, radio buttons); labels,
    // panels and flat buttons cannot.
    virtual bool TakesFocus() const { return false; }
    void UpdateAccessibleName();
    void UpdateFocusPolicy();
    // What each control's event() hands over before its widget's own handling, for what Qt
    // does not signal: key-downs for OnKeyDown, and a key the form binds to an action, which
    // wins over the control's own use of it. True when the event is taken.
    bool ControlEvent(QEvent* event);

private:
    void UpdateToolTip(bool withChildren = true);
    void UpdateAccessibleDescription();
    bool EffectiveShowHint() const;

    QWidget* widget_;
    bool destroying_ = false;
    TControl* parent_ = nullptr;
    std::vector<TControl*> children_;
    bool enabled_ = true;
    std::string hint_;
    std::string shortcutText_;
    bool showHint_ = false;
    bool parentShowHint_ = true;
    int tabOrder_ = -1;
    bool tabStop_ = true;
    TColor color_ = clDefault;
    std::optional<TFont> ownFont_;
    std::optional<std::string> accessibleName_;
};

}  // namespace pf
