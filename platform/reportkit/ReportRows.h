#pragma once
#include "core/Api.h"
#include "core/DataPacket.h"
#include "reportkit/ReportDefinition.h"

#include <cstdint>
#include <string>
#include <vector>

namespace pf {

// The rows of a report bound to its definition: the packet columns of every column, group and
// sort field, and the rows in report order. Holds one index per row besides the packet.
class PF_API ReportRows {
public:
    // Throws pf::Exception naming a field of the definition that the data lacks.
    ReportRows(const ReportDefinition& definition, const DataPacket& data);

    const DataPacket& Data() const { return *data_; }
    std::size_t Count() const { return order_.size(); }
    // The packet row at report position pos.
    std::size_t Row(std::size_t pos) const { return order_[pos]; }

    const std::vector<const ReportColumn*>& Columns() const { return columns_; }  // visible, in order
    int ColumnField(std::size_t column) const { return columnFields_[column]; }
    std::size_t GroupFieldCount() const { return groupFields_.size(); }
    const std::vector<const ReportGroup*>& Groups() const { return groups_; }
    int GroupField(std::size_t level) const { return groupFields_[level]; }
    int GroupNameField(std::size_t level) const { return groupNameFields_[level]; }  // -1: none

private:
    // The field a data field name stands for; throws when the data lacks it.
    int Field(const std::string& name) const;

    const DataPacket* data_;
    std::vector<const ReportColumn*> columns_;
    std::vector<const ReportGroup*> groups_;
    std::vector<int> columnFields_, groupFields_, groupNameFields_;
    std::vector<std::uint32_t> order_;
};

}  // namespace pf
