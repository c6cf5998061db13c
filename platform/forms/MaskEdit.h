#pragma once
#include "core/Api.h"
#include "forms/Edit.h"
#include "forms/EditMask.h"

namespace pf {

// An edit whose entry an edit mask shapes ("9999;0; ", "!99/99/9999;1;_"): the field shows the
// mask's places, a typed character that its place refuses is refused, and Text is what was
// entered (literals only when the mask saves them, unfilled places left out). Without a mask
// it is a plain edit.
class PF_API TMaskEdit : public TEdit {
public:
    explicit TMaskEdit(TComponent* owner = nullptr);

    const std::string& EditMask() const { return maskSpec_; }
    void SetEditMask(const std::string& spec);
    // The text as shown, blanks and literals included.
    std::string EditText() const;

    std::string Text() const override;
    void SetText(const std::string& text) override;
    void SetMaxLength(int length) override;

    void ReadProperty(std::string_view name, const QJsonValue& value, LayoutContext& ctx) override;

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    bool Masked() const { return !mask_.IsEmpty(); }
    void ShowDisplay(const std::string& display, int cursor);
    // Types text at the cursor (over the selection); false when the mask refused a character.
    bool TypeText(const QString& text);
    void ClearRange(int from, int to);
    int NextEditable(int pos) const;
    int PreviousEditable(int pos) const;
    int Places() const;
    // Where typing goes on after what was entered: the place after the last filled one.
    int EndOfEntry() const;
    // Whether a display text has the mask's shape (for the edits Qt makes by itself: undo, drop).
    bool FitsMask(const QString& display) const;

    std::string maskSpec_;
    pf::EditMask mask_;
};

}  // namespace pf
