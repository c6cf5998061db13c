#include "forms/Control.h"

#include "core/Cp1252.h"
#include "components/Layout.h"
#include "forms/Contrast.h"
#include "forms/Form.h"

#include <QApplication>
#include <QKeyEvent>
#include <QShortcut>
#include <QWidget>

#include <algorithm>

namespace pf {

namespace {

// Whether the window has a shortcut of its own on the key: the control then leaves the key to it
// (a field would take Ctrl+E to the end of its text).
bool WindowBindsKey(const QWidget& widget, const QKeyEvent& key)
{
    const QKeySequence pressed(QKeyCombination(key.modifiers() & ~Qt::KeypadModifier, Qt::Key(key.key())));
    for (const QShortcut* shortcut : widget.window()->findChildren<QShortcut*>(Qt::FindDirectChildrenOnly))
        if (shortcut->isEnabled() && shortcut->keys().contains(pressed)) return true;
    return false;
}

}  // namespace

TControl* NearestControl(QWidget* widget)
{
    for (QWidget* w = widget; w; w = w->parentWidget())
        if (auto* c = dynamic_cast<TControl*>(w)) return c;
    return nullptr;
}

bool TControl::ControlEvent(QEvent* event)
{
    // Not once the control is going: its handlers and children may be gone.
    if (destroying_) return false;
    TControl& control_ = *this;
    switch (event->type()) {
    case QEvent::KeyPress: {
        auto* key = static_cast<QKeyEvent*>(event);
        // Tab belongs to the form's navigation; a key that the focused control ignored and Qt
        // hands on to its parents is not the parent's key-down.
        if (key->key() == Qt::Key_Tab || key->key() == Qt::Key_Backtab) return false;
        QWidget* focus = QApplication::focusWidget();
        TControl* owner = focus ? NearestControl(focus) : nullptr;
        if (owner != &control_ && !(owner == nullptr && control_.Form() == &control_)) return false;
        std::uint16_t vk = VirtualKeyOf(*key);
        if (vk == 0) return false;
        return !control_.DoKeyDown(vk, ShiftStateOf(*key));
    }
    case QEvent::ShortcutOverride:
        // Left unaccepted, the key goes on to the window's shortcut.
        return WindowBindsKey(*widget_, *static_cast<QKeyEvent*>(event));
    default:
        return false;
    }
}

TControl::TControl(TComponent* owner, QWidget* self) : TComponent(owner), widget_(self)
{
    UpdateFocusPolicy();
}

TControl::~TControl()
{
    destroying_ = true;
    // A form going away has already let its controls go.
    if (QWidget* window = widget_->window(); window != widget_)
        if (auto* form = dynamic_cast<TForm*>(window)) form->ControlDestroyed(this);
    for (TControl* child : children_) child->parent_ = nullptr;
    if (parent_) {
        auto& siblings = parent_->children_;
        siblings.erase(std::remove(siblings.begin(), siblings.end(), this), siblings.end());
    }
}

QWidget* TControl::NewWidgetParent()
{
    auto* parent = dynamic_cast<TControl*>(ClassRegistry::TakeCreationParent());
    return parent ? parent->Widget() : nullptr;
}

TForm* TControl::Form() const { return dynamic_cast<TForm*>(widget_->window()); }

void TControl::SetParent(TControl* parent)
{
    if (parent == parent_) return;
    if (parent_) {
        auto& siblings = parent_->children_;
        siblings.erase(std::remove(siblings.begin(), siblings.end(), this), siblings.end());
    }
    parent_ = parent;
    // A widget made inside its parent is there already.
    if (QWidget* to = parent ? parent->Widget() : nullptr; widget_->parentWidget() != to) {
        const QRect place = widget_->geometry();
        widget_->setParent(to);
        widget_->setGeometry(place);
    }
    if (parent) parent->children_.push_back(this);
    // A widget given a new parent is hidden until shown again; one whose parent is not on
    // screen yet appears together with it.
    if (parent && parent->Widget()->isVisible()) widget_->show();
    UpdateToolTip();
}

int TControl::Left() const { return widget_->geometry().left(); }
int TControl::Top() const { return widget_->geometry().top(); }
int TControl::Width() const { return widget_->geometry().width(); }
int TControl::Height() const { return widget_->geometry().height(); }
void TControl::SetLeft(int v) { SetBounds(v, Top(), Width(), Height()); }
void TControl::SetTop(int v) { SetBounds(Left(), v, Width(), Height()); }
void TControl::SetWidth(int v) { SetBounds(Left(), Top(), v, Height()); }
void TControl::SetHeight(int v) { SetBounds(Left(), Top(), Width(), v); }

void TControl::SetBounds(int left, int top, int width, int height)
{
    widget_->setGeometry(left, top, std::max(0, width), std::max(0, height));
}

void TControl::SetEnabled(bool enabled)
{
    enabled_ = enabled;
    widget_->setEnabled(enabled);
}

void TControl::SetHint(const std::string& hint)
{
    hint_ = hint;
    UpdateToolTip();
    UpdateAccessibleName();
}

void TControl::SetShortcutText(const std::string& keys)
{
    shortcutText_ = keys;
    UpdateToolTip(false);
}

void TControl::SetShowHint(bool show)
{
    showHint_ = show;
    parentShowHint_ = false;
    UpdateToolTip();
}

void TControl::SetParentShowHint(bool fromParent)
{
    parentShowHint_ = fromParent;
    UpdateToolTip();
}

bool TControl::EffectiveShowHint() const
{
    if (parentShowHint_ && parent_) return parent_->EffectiveShowHint();
    return showHint_;
}

void TControl::UpdateToolTip(bool withChildren)
{
    // What a layout gives settles in Loaded, once every control above has its hints.
    if (IsLoading()) return;
    // Qt tells the widget of every setting, even of the same text.
    std::string text = hint_;
    if (!shortcutText_.empty()) text = hint_.empty() ? shortcutText_ : hint_ + " (" + shortcutText_ + ")";
    const QString tip = EffectiveShowHint() ? toQString(text) : QString();
    if (widget_->toolTip() != tip) widget_->setToolTip(tip);
    if (withChildren)
        for (TControl* child : children_) child->UpdateToolTip();
}

void TControl::SetTabOrder(int order) { tabOrder_ = order; }

void TControl::SetTabStop(bool stop) { tabStop_ = stop; }

void TControl::SetColor(TColor color)
{
    color_ = color;
    const QColor c = ToQColor(color);
    if (c.isValid()) ApplyColor(c);
}

void TControl::ApplyColor(const QColor& color)
{
    QPalette p = widget_->palette();
    p.setColor(QPalette::Window, color);
    p.setColor(QPalette::Disabled, QPalette::WindowText,
               ReadableOn(p.color(QPalette::Disabled, QPalette::WindowText), color, kDisabledTextContrast));
    widget_->setPalette(p);
    widget_->setAutoFillBackground(true);
}

TFont TControl::Font() const
{
    if (ownFont_) return *ownFont_;
    return parent_ ? parent_->Font() : TFont{};
}

void TControl::SetFont(const TFont& font)
{
    ownFont_ = font;
    widget_->setFont(ToQFont(font));
    QPalette p = widget_->palette();
    const QColor text = ToQColorOn(font.Color, p.color(widget_->backgroundRole()));
    // The colour of enabled text only: disabled text keeps the style's grey.
    if (text.isValid())
        for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive})
            for (QPalette::ColorRole role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
                p.setColor(group, role, text);
    widget_->setPalette(p);
}

void TControl::SetParentFont(bool fromParent)
{
    if (!fromParent) {
        // A control that has its own font keeps it as it is: layouts give ParentFont false
        // right after the Font it goes with.
        if (!ownFont_) SetFont(Font());
        return;
    }
    ownFont_.reset();
    widget_->setFont(QFont());
    if (parent_) {
        const QPalette from = parent_->Widget()->palette();
        QPalette p = widget_->palette();
        for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled})
            for (QPalette::ColorRole role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
                p.setColor(group, role, from.color(group, role));
        widget_->setPalette(p);
    }
}

std::string TControl::AccessibleName() const { return accessibleName_ ? *accessibleName_ : DefaultAccessibleName(); }

void TControl::SetAccessibleName(const std::string& name)
{
    accessibleName_ = name;
    UpdateAccessibleName();
}

void TControl::UpdateAccessibleName()
{
    // Loaded() names it once the layout has given every property the name depends on; each
    // naming is an accessibility event.
    if (IsLoading()) return;
    const QString name = toQString(AccessibleName());
    if (widget_->accessibleName() != name) widget_->setAccessibleName(name);
}

void TControl::UpdateAccessibleDescription()
{
    if (IsLoading()) return;
    const QString description = toQString(Name());
    if (widget_->accessibleDescription() != description) widget_->setAccessibleDescription(description);
}

void TControl::UpdateFocusPolicy() { widget_->setFocusPolicy(TakesFocus() ? Qt::StrongFocus : Qt::NoFocus); }

bool TControl::CanFocus() const
{
    if (!TakesFocus() || !widget_->isEnabled()) return false;
    return widget_->isVisibleTo(widget_->window());
}

bool TControl::Focused() const
{
    QWidget* focus = QApplication::focusWidget();
    return focus && NearestControl(focus) == this;
}

void TControl::SetFocus()
{
    if (!CanFocus())
        throw Exception(cp("Não é possível mover o foco para '") + Name() +
                        cp("': o controle está desabilitado, invisível ou não recebe foco."));
    TForm* form = Form();
    if (form && form != this) form->FocusControl(this);
    else widget_->setFocus(Qt::OtherFocusReason);
}

bool TControl::EventsMuted() const
{
    for (const TComponent* c = this; c; c = c->Owner())
        if (c->IsLoading()) return true;
    return false;
}

void TControl::DoExit()
{
    if (EventsMuted()) return;
    Leaving();
    if (!OnExit) return;
    const TNotifyEvent fn = OnExit;
    Dispatch([&] { fn(this); });
}

bool TControl::DoKeyDown(std::uint16_t& key, TShiftState shift)
{
    if (EventsMuted()) return true;
    if (OnKeyDown) {
        const TKeyEvent fn = OnKeyDown;
        Dispatch([&] { fn(this, key, shift); });
        if (key == 0) return false;
    }
    return true;
}

void TControl::SetName(const std::string& name)
{
    TComponent::SetName(name);
    widget_->setObjectName(toQString(name));
    UpdateAccessibleDescription();
}

void TControl::SetParentComponent(TComponent* parent)
{
    if (auto* control = dynamic_cast<TControl*>(parent)) SetParent(control);
}

void TControl::Loaded()
{
    UpdateAccessibleDescription();
    UpdateAccessibleName();
    // Every control a layout makes is loaded in turn; a window also sees to the controls it
    // holds that no layout made.
    UpdateToolTip(/*withChildren=*/parent_ == nullptr);
}

void TControl::ReadProperty(std::string_view name, const QJsonValue& value, LayoutContext& ctx)
{
    if (name == "Left") SetLeft(ctx.Int(value));
    else if (name == "Top") SetTop(ctx.Int(value));
    else if (name == "Width") SetWidth(ctx.Int(value));
    else if (name == "Height") SetHeight(ctx.Int(value));
    else if (name == "Enabled") SetEnabled(ctx.Bool(value));
    else if (name == "Hint") SetHint(ctx.Text(value));
    else if (name == "ShowHint") SetShowHint(ctx.Bool(value));
    else if (name == "ParentShowHint") SetParentShowHint(ctx.Bool(value));
    else if (name == "TabOrder") SetTabOrder(ctx.Int(value));
    else if (name == "TabStop") SetTabStop(ctx.Bool(value));
    else if (name == "Color") SetColor(ReadColor(value, ctx));
    else if (name == "Font") {
        TFont font = Font();
        ReadFont(font, value, ctx);
        SetFont(font);
    } else if (name == "ParentFont") SetParentFont(ctx.Bool(value));
    else if (name == "AccessibleName") SetAccessibleName(ctx.Text(value));
    else if (name == "OnExit") OnExit = ctx.Handler<TNotifyEvent>(value);
    else if (name == "OnKeyDown") OnKeyDown = ctx.Handler<TKeyEvent>(value);
    else TComponent::ReadProperty(name, value, ctx);
}

}  // namespace pf
