#pragma once
#include "core/Api.h"
#include "components/Component.h"
#include "core/DataPacket.h"

#include <functional>
#include <string>

namespace pf {

class TClientDataSet;
class TField;

// Asks a field's text of the current row: text comes in empty and goes out as shown;
// displayText is true for display and false for editing.
using TFieldGetTextEvent = std::function<void(TField* sender, std::string& text, bool displayText)>;

// A persistent field of a client dataset: declared in the layout as a child of its dataset,
// it reads the current row's value of the packet field of the same name.
class PF_API TField : public TComponent {
public:
    explicit TField(TComponent* owner = nullptr);
    ~TField() override;

    const std::string& FieldName() const { return fieldName_; }
    void SetFieldName(const std::string& name) { fieldName_ = name; }
    virtual FieldType DataType() const = 0;
    int Size() const { return size_; }
    void SetSize(int size) { size_ = size; }
    // The column title; the field name unless set.
    const std::string& DisplayLabel() const { return displayLabel_.empty() ? fieldName_ : displayLabel_; }
    void SetDisplayLabel(const std::string& label) { displayLabel_ = label; }
    // Characters shown; the size unless set.
    int DisplayWidth() const { return displayWidth_ > 0 ? displayWidth_ : size_; }
    void SetDisplayWidth(int width) { displayWidth_ = width; }
    bool FixedChar() const { return fixedChar_; }
    void SetFixedChar(bool fixed) { fixedChar_ = fixed; }
    bool Visible() const { return visible_; }
    void SetVisible(bool visible) { visible_ = visible; }
    const TFieldGetTextEvent& OnGetText() const { return onGetText_; }
    void SetOnGetText(TFieldGetTextEvent handler) { onGetText_ = std::move(handler); }

    TClientDataSet* DataSet() const { return dataSet_.get(); }
    // Joins dataset's fields (leaving any earlier dataset); nullptr leaves.
    void SetDataSet(TClientDataSet* dataSet);

    // The current row's raw value, Windows-1252; empty text when the dataset is closed or empty.
    std::string AsString() const;
    bool IsNull() const;
    // Through OnGetText when one is bound, else the raw value.
    std::string Text() const;
    std::string DisplayText() const;

    void ReadProperty(std::string_view name, const QJsonValue& value, LayoutContext& ctx) override;
    // The layout nests a field in its dataset.
    void SetParentComponent(TComponent* parent) override;

private:
    std::string text(bool display) const;

    std::string fieldName_;
    int size_ = 0;
    std::string displayLabel_;
    int displayWidth_ = 0;
    bool fixedChar_ = false;
    bool visible_ = true;
    TFieldGetTextEvent onGetText_;
    Guarded<TClientDataSet> dataSet_;
};

class PF_API TStringField : public TField {
public:
    using TField::TField;
    FieldType DataType() const override { return FieldType::String; }
};

}  // namespace pf
