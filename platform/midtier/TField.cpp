/*
 * Reads the current row's value for a persistent field by asking its dataset for the row and
 * column, then the packet for the cell. SetDataSet keeps both sides of the link in step; Text and
 * DisplayText differ only in the flag given to OnGetText.
 */
#include "midtier/TField.h"

#include "core/Cp1252.h"
#include "components/Layout.h"
#include "midtier/TClientDataSet.h"

namespace pf {

TField::TField(TComponent* owner) : TComponent(owner) {}

// Leaving the dataset here keeps its field list free of a pointer to a destroyed field.
TField::~TField() { SetDataSet(nullptr); }

void TField::SetDataSet(TClientDataSet* dataSet)
{
    // Without this, joining the same dataset again would move the field to the end of its list.
    if (dataSet_.get() == dataSet) return;
    if (TClientDataSet* old = dataSet_.get()) old->removeField(this);
    dataSet_ = dataSet;
    if (dataSet) dataSet->addField(this);
}

void TField::SetParentComponent(TComponent* parent)
{
    auto* dataSet = dynamic_cast<TClientDataSet*>(parent);
    if (!dataSet)
        throw Exception(cp("O campo '") + Name() + cp("' deve ser declarado dentro de um TClientDataSet."));
    SetDataSet(dataSet);
}

std::string TField::AsString() const
{
    const TClientDataSet* ds = dataSet_.get();
    // RecNo is 0 when closed or empty, so past this test Packet() is not null.
    if (!ds || ds->RecNo() == 0) return {};
    const int column = ds->ColumnOf(this);
    if (column < 0) return {};
    // Rows count from 0 in the packet: RecNo 1 reads row 0.
    return std::string(ds->Packet()->Text(static_cast<std::size_t>(ds->RecNo() - 1), static_cast<std::size_t>(column)));
}

bool TField::IsNull() const
{
    const TClientDataSet* ds = dataSet_.get();
    if (!ds || ds->RecNo() == 0) return true;
    const int column = ds->ColumnOf(this);
    if (column < 0) return true;
    return ds->Packet()->IsNull(static_cast<std::size_t>(ds->RecNo() - 1), static_cast<std::size_t>(column));
}

std::string TField::text(bool display) const
{
    if (!onGetText_) return AsString();
    std::string out;
    // A handler that leaves out empty yields empty text; the raw value is not substituted.
    onGetText_(const_cast<TField*>(this), out, display);
    return out;
}

std::string TField::Text() const { return text(false); }
std::string TField::DisplayText() const { return text(true); }

void TField::ReadProperty(std::string_view name, const QJsonValue& value, LayoutContext& ctx)
{
    if (name == "FieldName") SetFieldName(ctx.Text(value));
    else if (name == "Size") {
        const int size = ctx.Int(value);
        if (size < 0) throw Exception(cp("tamanho negativo"));
        SetSize(size);
    } else if (name == "DisplayLabel") SetDisplayLabel(ctx.Text(value));
    else if (name == "DisplayWidth") SetDisplayWidth(ctx.Int(value));
    else if (name == "FixedChar") SetFixedChar(ctx.Bool(value));
    else if (name == "Visible") SetVisible(ctx.Bool(value));
    else if (name == "OnGetText") SetOnGetText(ctx.Handler<TFieldGetTextEvent>(value));
    else TComponent::ReadProperty(name, value, ctx);
}

}  // namespace pf

using pf::TStringField;
PF_REGISTER_CLASS(TStringField)
