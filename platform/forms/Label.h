#pragma once
#include "core/Api.h"
#include "forms/Control.h"

#include <QLabel>

namespace pf {

enum class TAlignment { taLeftJustify, taRightJustify, taCenter };
enum class TTextLayout { tlTop, tlCenter, tlBottom };

// Reads "taLeftJustify", "taRightJustify" or "taCenter" (labels and panels).
TAlignment ReadAlignment(const QJsonValue& value, const LayoutContext& ctx);

// A caption on the form. AutoSize fits the label to a caption the program sets; the place a
// layout gives is kept as it is.
class PF_API TLabel : public QLabel, public TControl {
protected:
    bool event(QEvent* event) override { return ControlEvent(event) || QLabel::event(event); }

public:
    explicit TLabel(TComponent* owner = nullptr);

    const std::string& Caption() const { return caption_; }
    void SetCaption(const std::string& caption);
    bool Transparent() const { return transparent_; }
    void SetTransparent(bool transparent);
    TAlignment Alignment() const { return alignment_; }
    void SetAlignment(TAlignment alignment);
    TTextLayout Layout() const { return layout_; }
    void SetLayout(TTextLayout layout);
    bool AutoSize() const { return autoSize_; }
    void SetAutoSize(bool autoSize);
    // The control that the caption's accelerator (&X) focuses.
    TControl* FocusControl() const { return focusControl_; }
    void SetFocusControl(TControl* control);

    void ReadProperty(std::string_view name, const QJsonValue& value, LayoutContext& ctx) override;
    // An AutoSize label whose caption is wider in this machine's font than the layout allowed
    // grows to show it whole; it never shrinks below the layout's size.
    void Loaded() override;

protected:
    std::string DefaultAccessibleName() const override { return caption_; }
    void ApplyColor(const QColor& color) override;

private:
    void UpdateText();
    void UpdateAlignment();
    void FitToText();

    std::string caption_;
    bool transparent_ = false;
    TAlignment alignment_ = TAlignment::taLeftJustify;
    TTextLayout layout_ = TTextLayout::tlTop;
    bool autoSize_ = true;
    TControl* focusControl_ = nullptr;
};

}  // namespace pf
