/*
 * Holds one decoded data packet in memory and moves a 1-based current row over it, while the
 * persistent fields find their values through ColumnOf. SetData checks the packet against each
 * field, then stores it with one column index per field and goes to the first row. While the
 * dataset is open, columns_ runs parallel to fields_, so addField and removeField change both.
 * First and Next rely on moveTo to refuse a closed dataset.
 */
#include "midtier/TClientDataSet.h"

#include "core/Cp1252.h"
#include "components/Layout.h"
#include "core/PacketFormat.h"

#include <QJsonArray>

#include <algorithm>
#include <cctype>

namespace pf {
namespace {

// Ignores case; names of different length are unequal. The casts matter because tolower is
// undefined for negative values, which accented bytes are where char is signed.
bool sameName(std::string_view a, std::string_view b)
{
    return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
        return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
    });
}

int findColumn(const DataPacket& packet, std::string_view fieldName)
{
    const auto& defs = packet.Fields();
    for (std::size_t i = 0; i < defs.size(); ++i)
        if (sameName(defs[i].name, fieldName)) return static_cast<int>(i);
    return -1;
}

}  // namespace

TClientDataSet::TClientDataSet(TComponent* owner) : TComponent(owner) {}

TClientDataSet::~TClientDataSet()
{
    // SetDataSet(nullptr) calls removeField, which erases from fields_, so the loop walks a copy.
    for (TField* f : std::vector<TField*>(fields_)) f->SetDataSet(nullptr);
}

void TClientDataSet::SetData(const Variant& data)
{
    if (data.kind() != Variant::Kind::Bytes)
        throw Exception(cp("Não foi possível carregar '") + Name() + cp("': esperado um pacote de dados, recebido um valor do tipo ") +
                        cp(KindName(data.kind())) + ".");
    DataPacket packet;
    try {
        packet = DataPacket::Of(data.asBytes());
    } catch (const Exception& e) {
        throw Exception(cp("Não foi possível carregar '") + Name() + "': " + e.message());
    }
    // Every check comes before the first change, so that a refused packet changes nothing.
    std::vector<int> columns;
    columns.reserve(fields_.size());
    for (const TField* f : fields_) {
        const int column = findColumn(packet, f->FieldName());
        const std::string where = cp("O pacote de dados recebido para '") + Name() + "'";
        if (column < 0) throw Exception(where + cp(" não tem o campo '") + f->FieldName() + "'.");
        const FieldDef& def = packet.Fields()[static_cast<std::size_t>(column)];
        if (def.type != f->DataType())
            throw Exception(where + cp(" traz o campo '") + f->FieldName() + cp("' do tipo ") + cp(packet::TypeName(def.type)) +
                            cp(", mas o campo declarado é do tipo ") + cp(packet::TypeName(f->DataType())) + ".");
        // A shorter column is accepted: size 10 fits a field of size 20, while size 30 is refused.
        if (def.type == FieldType::String && def.size > f->Size())
            throw Exception(where + cp(" traz o campo '") + f->FieldName() + cp("' com tamanho ") + std::to_string(def.size) +
                            cp(", maior que o tamanho ") + std::to_string(f->Size()) + cp(" declarado."));
        columns.push_back(column);
    }
    packet_ = std::move(packet);
    columns_ = std::move(columns);
    // Must precede First, since moveTo throws while active_ is false.
    active_ = true;
    First();
}

void TClientDataSet::Close()
{
    packet_ = DataPacket();
    columns_.clear();
    active_ = false;
    recNo_ = 0;
    eof_ = true;
}

int TClientDataSet::RecordCount() const { return active_ ? static_cast<int>(packet_.RowCount()) : 0; }

void TClientDataSet::moveTo(int recNo)
{
    if (!active_) throw Exception(cp("O conjunto de dados '") + Name() + cp("' está fechado."));
    recNo_ = recNo;
}

void TClientDataSet::SetRecNo(int recNo)
{
    // A closed dataset counts 0 records, so every number is refused here.
    if (recNo < 1 || recNo > RecordCount())
        throw Exception(cp("O conjunto de dados '") + Name() + cp("' não tem o registro ") + std::to_string(recNo) +
                        " (tem " + std::to_string(RecordCount()) + ").");
    moveTo(recNo);
    eof_ = false;
}

void TClientDataSet::First()
{
    moveTo(RecordCount() > 0 ? 1 : 0);
    eof_ = RecordCount() == 0;
}

void TClientDataSet::Next()
{
    // Keeps the row as it is; the call is here for the exception it throws on a closed dataset.
    moveTo(recNo_);
    if (recNo_ < RecordCount()) {
        ++recNo_;
        eof_ = false;
    } else {
        // The row stays on the last record: with 3 rows, the third Next from row 1 leaves RecNo at
        // 3 and sets Eof.
        eof_ = true;
    }
}

TField* TClientDataSet::FindField(std::string_view fieldName) const
{
    for (TField* f : fields_)
        if (sameName(f->FieldName(), fieldName)) return f;
    return nullptr;
}

TField& TClientDataSet::FieldByName(std::string_view fieldName) const
{
    if (TField* f = FindField(fieldName)) return *f;
    throw Exception(cp("Campo '") + std::string(fieldName) + cp("' não encontrado em '") + Name() + "'.");
}

int TClientDataSet::ColumnOf(const TField* field) const
{
    if (!active_) return -1;
    const auto it = std::find(fields_.begin(), fields_.end(), field);
    if (it == fields_.end()) return -1;
    // With fields A and B over a packet whose columns are B, A, columns_ is {1, 0} and A gives 1.
    return columns_[static_cast<std::size_t>(it - fields_.begin())];
}

void TClientDataSet::addField(TField* field)
{
    fields_.push_back(field);
    // A field that joins an open dataset without a matching column gets -1, which TField reads as
    // empty text and null.
    if (active_) columns_.push_back(findColumn(packet_, field->FieldName()));
}

void TClientDataSet::removeField(TField* field)
{
    const auto it = std::find(fields_.begin(), fields_.end(), field);
    if (it == fields_.end()) return;
    // Comes before the erase from fields_, which would invalidate the iterator that gives the
    // position.
    if (active_) columns_.erase(columns_.begin() + (it - fields_.begin()));
    fields_.erase(it);
}

void TClientDataSet::ReadProperty(std::string_view name, const QJsonValue& value, LayoutContext& ctx)
{
    if (name == "Aggregates" || name == "Params") {
        // Only empty lists: these datasets are filled from packets and compute nothing.
        if (!value.isArray() || !value.toArray().isEmpty())
            throw Exception(cp("só uma lista vazia é aceita"));
    } else {
        TComponent::ReadProperty(name, value, ctx);
    }
}

}  // namespace pf

using pf::TClientDataSet;
PF_REGISTER_CLASS(TClientDataSet)
