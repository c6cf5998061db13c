#pragma once
#include "core/Api.h"
#include "forms/Control.h"

#include <QLineEdit>

namespace pf {

class Cp1252Validator;

enum class TEditCharCase { ecNormal, ecUpperCase, ecLowerCase };

// A one-line text field. Only characters that Windows-1252 holds can be entered.
class PF_API TEdit : public QLineEdit, public TControl {
protected:
    bool event(QEvent* event) override { return ControlEvent(event) || QLineEdit::event(event); }

public:
    explicit TEdit(TComponent* owner = nullptr);

    virtual std::string Text() const;
    virtual void SetText(const std::string& text);
    int MaxLength() const { return maxLength_; }  // 0: no limit
    virtual void SetMaxLength(int length);
    TEditCharCase CharCase() const { return charCase_; }
    virtual void SetCharCase(TEditCharCase charCase);

    // Runs on every change of Text, typed or set by the program, and only on a real change.
    TNotifyEvent OnChange;

    void ReadProperty(std::string_view name, const QJsonValue& value, LayoutContext& ctx) override;
    void Loaded() override;

protected:
    void ApplyColor(const QColor& color) override;
    bool TakesFocus() const override { return true; }
    // Selects the whole text when the focus comes by keyboard or by the program.
    void focusInEvent(QFocusEvent* event) override;
    // Raises OnChange when Text differs from what it was when last raised.
    void TextMayHaveChanged();
    // A character as the edit's case rule turns it.
    QString ApplyCharCase(const QString& text) const;

    Cp1252Validator* validator_ = nullptr;
    int maxLength_ = 0;

private:
    TEditCharCase charCase_ = TEditCharCase::ecNormal;
    std::string lastText_;
};

}  // namespace pf
