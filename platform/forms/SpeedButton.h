#pragma once
#include "core/Api.h"
#include "forms/Control.h"

#include <QPixmap>
#include <QToolButton>

namespace pf {

// The flat button: a glyph and a click. It never takes the focus, neither by
// Tab nor by a click, so clicking it leaves the focus (and the exit handlers) alone.
class PF_API TSpeedButton : public QToolButton, public TControl {
protected:
    bool event(QEvent* event) override { return ControlEvent(event) || QToolButton::event(event); }

public:
    explicit TSpeedButton(TComponent* owner = nullptr);

    // An image path (a Qt resource ":/..." as a rule) holding NumGlyphs equal glyphs side by
    // side: the first for the normal state, the second for the disabled one. The colour of the
    // bottom-left pixel is drawn transparent. Throws pf::Exception when the image cannot be read.
    const std::string& Glyph() const { return glyph_; }
    void SetGlyph(const std::string& path);
    int NumGlyphs() const { return numGlyphs_; }
    void SetNumGlyphs(int count);
    bool Flat() const { return autoRaise(); }
    void SetFlat(bool flat) { setAutoRaise(flat); }

    TNotifyEvent OnClick;

    // Does what a user's click does: runs OnClick, nothing when disabled. Exceptions reach the
    // caller; a real click runs it through the dispatcher. Derived buttons override it to add
    // their own behaviour around the click.
    virtual void Click();

    void ReadProperty(std::string_view name, const QJsonValue& value, LayoutContext& ctx) override;
    void Loaded() override;

protected:
    // A button shows only a glyph: a screen reader says what its hint says.
    std::string DefaultAccessibleName() const override { return Hint(); }

private:
    void UpdateIcon();

    std::string glyph_;
    QPixmap glyphImage_;  // as read from glyph_, so that changing the count reads no file
    int numGlyphs_ = 1;
};

}  // namespace pf
