#pragma once
#include "core/Api.h"
#include "components/Component.h"
#include "core/Variant.h"
#include "core/DataPacket.h"
#include "midtier/TField.h"

#include <string>
#include <string_view>
#include <vector>

namespace pf {

// A dataset held whole in memory, loaded only from data packets, read through its persistent
// fields and a current row.
class PF_API TClientDataSet : public TComponent {
public:
    explicit TClientDataSet(TComponent* owner = nullptr);
    ~TClientDataSet() override;

    // Replaces the whole content with the packet in data (a Bytes variant) and opens on the
    // first row. A packet that lacks a persistent field, or holds it with another type or a
    // larger size, is refused with a pf::Exception naming the field, and the dataset stays
    // exactly as it was.
    void SetData(const Variant& data);

    // Open once a packet is loaded; closing drops the content.
    bool Active() const { return active_; }
    void Close();

    bool IsEmpty() const { return RecordCount() == 0; }
    int RecordCount() const;
    // 1-based; 0 when closed or empty.
    int RecNo() const { return recNo_; }
    void SetRecNo(int recNo);
    void First();
    void Next();
    // Past the last row (Next from the last), or on none.
    bool Eof() const { return eof_; }

    // The persistent fields, in their order.
    const std::vector<TField*>& Fields() const { return fields_; }
    TField* FindField(std::string_view fieldName) const;
    TField& FieldByName(std::string_view fieldName) const;  // throws when absent

    // The loaded packet (nullptr when closed), for code that shows every row, such as lists.
    const DataPacket* Packet() const { return active_ ? &packet_ : nullptr; }
    // The packet column of a persistent field of the loaded packet, or -1.
    int ColumnOf(const TField* field) const;

    void ReadProperty(std::string_view name, const QJsonValue& value, LayoutContext& ctx) override;

private:
    friend class TField;
    void addField(TField* field);
    void removeField(TField* field);
    void moveTo(int recNo);

    DataPacket packet_;
    std::vector<int> columns_;  // per persistent field, its packet column
    std::vector<TField*> fields_;
    bool active_ = false;
    int recNo_ = 0;
    bool eof_ = true;
};

}  // namespace pf
