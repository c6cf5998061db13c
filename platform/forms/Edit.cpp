#include "forms/Edit.h"

#include "core/Cp1252.h"
#include "components/Layout.h"
#include "forms/Contrast.h"
#include "forms/Cp1252Validator.h"
#include "forms/LayoutEnums.h"

#include <QFocusEvent>

namespace pf {

TEdit::TEdit(TComponent* owner) : QLineEdit(NewWidgetParent()), TControl(owner, this)
{
    UpdateFocusPolicy();
    validator_ = new Cp1252Validator(this, [this](const QString& s) { return ApplyCharCase(s); });
    setValidator(validator_);
    // Qt signals every change of the text, typed or set by the program; OnChange wants only
    // the real ones.
    connect(this, &QLineEdit::textChanged, this, [this] { TextMayHaveChanged(); });
    SetColor(clWindow);
}

std::string TEdit::Text() const { return fromQStringLossy(text()); }

void TEdit::SetText(const std::string& text)
{
    QString t = ApplyCharCase(toQString(text));
    if (maxLength_ > 0 && t.size() > maxLength_) t.truncate(maxLength_);
    setText(t);
    TextMayHaveChanged();
}

void TEdit::SetMaxLength(int length)
{
    maxLength_ = length < 0 ? 0 : length;
    // Qt lays the text out again at every setting, even of the same length.
    if (const int qtLength = maxLength_ > 0 ? maxLength_ : 32767; maxLength() != qtLength) setMaxLength(qtLength);
}

void TEdit::SetCharCase(TEditCharCase charCase)
{
    charCase_ = charCase;
    SetText(Text());
}

QString TEdit::ApplyCharCase(const QString& text) const
{
    if (charCase_ == TEditCharCase::ecNormal) return text;
    QString out = text;
    for (QChar& ch : out) {
        const QChar turned = charCase_ == TEditCharCase::ecUpperCase ? ch.toUpper() : ch.toLower();
        // A letter whose other case Windows-1252 lacks (the micro sign, for one) stays as it is.
        if (isCp1252(turned.unicode())) ch = turned;
    }
    return out;
}

void TEdit::TextMayHaveChanged()
{
    const std::string now = Text();
    if (now == lastText_) return;
    lastText_ = now;
    if (EventsMuted() || !OnChange) return;
    const TNotifyEvent fn = OnChange;
    Dispatch([&] { fn(this); });
}

void TEdit::Loaded()
{
    TControl::Loaded();
    lastText_ = Text();
}

void TEdit::ApplyColor(const QColor& color)
{
    QPalette p = palette();
    for (QPalette::ColorGroup g : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) p.setColor(g, QPalette::Base, color);
    // A disabled field may be the only place a value is confirmed (a name looked up from its
    // code): its text stays greyed, but readable on the field's own colour.
    p.setColor(QPalette::Disabled, QPalette::Text, ReadableOn(p.color(QPalette::Disabled, QPalette::Text), color, kDisabledTextContrast));
    setPalette(p);
}

void TEdit::focusInEvent(QFocusEvent* event)
{
    QLineEdit::focusInEvent(event);
    const Qt::FocusReason r = event->reason();
    if ((r == Qt::TabFocusReason || r == Qt::BacktabFocusReason || r == Qt::OtherFocusReason)) selectAll();
}

void TEdit::ReadProperty(std::string_view name, const QJsonValue& value, LayoutContext& ctx)
{
    if (name == "MaxLength") SetMaxLength(ctx.Int(value));
    else if (name == "CharCase")
        SetCharCase(ReadEnum<TEditCharCase>(value, ctx,
                                            {{"ecNormal", TEditCharCase::ecNormal},
                                             {"ecUpperCase", TEditCharCase::ecUpperCase},
                                             {"ecLowerCase", TEditCharCase::ecLowerCase}}));
    else if (name == "OnChange") OnChange = ctx.Handler<TNotifyEvent>(value);
    else TControl::ReadProperty(name, value, ctx);
}

}  // namespace pf
