#pragma once
#include "core/Api.h"
#include "forms/Control.h"

#include <QLabel>

namespace pf {

enum class TAlignment { taLeftJustify, taRightJustify, taCenter };

// A caption on the form, at the place the layout gives. An "&" marks no accelerator here and is
// not drawn ("&&" draws one "&").
class PF_API TLabel : public QLabel, public TControl {
protected:
    bool event(QEvent* event) override { return ControlEvent(event) || QLabel::event(event); }

public:
    explicit TLabel(TComponent* owner = nullptr);

    const std::string& Caption() const { return caption_; }
    void SetCaption(const std::string& caption);
    TAlignment Alignment() const { return alignment_; }
    void SetAlignment(TAlignment alignment);

    void ReadProperty(std::string_view name, const QJsonValue& value, LayoutContext& ctx) override;
    // A label whose caption is wider in this machine's font than the layout allowed grows to
    // show it whole; it never shrinks below the layout's size.
    void Loaded() override;

protected:
    std::string DefaultAccessibleName() const override { return caption_; }

private:
    void UpdateAlignment();

    std::string caption_;
    TAlignment alignment_ = TAlignment::taLeftJustify;
};

}  // namespace pf
