/*
 * Reads a client dataset's packet by row and column, both counted from 0, and moves the dataset
 * itself only where a field's text handler needs it. The constructor settles the columns and the
 * key column once. Later calls index the columns without a check, so a column must lie between 0
 * and ColumnCount() - 1. The record number noted at construction is the one the destructor goes
 * back to.
 */
#include "utils/DatasetListSource.h"

#include "core/Cp1252.h"
#include "core/Exceptions.h"
#include "midtier/TClientDataSet.h"
#include "midtier/TField.h"

namespace pf {

DatasetListSource::DatasetListSource(TClientDataSet& dataSet, const std::string& keyFieldName)
    : dataSet_(dataSet), savedRecNo_(dataSet.RecNo())
{
    const DataPacket* packet = dataSet_.Packet();
    if (!dataSet_.Fields().empty()) {
        for (TField* f : dataSet_.Fields()) {
            if (!f->Visible() || f->FieldName() == kMarkField) continue;
            columns_.push_back({f, dataSet_.ColumnOf(f), f->DisplayLabel(), f->DisplayWidth()});
        }
    } else if (packet) {
        const auto& defs = packet->Fields();
        for (std::size_t i = 0; i < defs.size(); ++i) {
            if (defs[i].name == kMarkField) continue;
            columns_.push_back({nullptr, static_cast<int>(i), defs[i].name, defs[i].size > 0 ? defs[i].size : 10});
        }
    }
    if (!keyFieldName.empty()) {
        keyColumn_ = packet ? packet->FieldIndex(keyFieldName) : -1;
        // With a packet, the key must be one of its fields. Without one, a field object of that
        // name is enough; keyColumn_ then stays -1 and Key gives an empty key for every row.
        if (keyColumn_ < 0 && (packet || !dataSet_.FindField(keyFieldName)))
            throw Exception(cp("A lista '") + dataSet_.Name() + cp("' não tem o campo chave '") + keyFieldName + "'.");
    }
}

DatasetListSource::~DatasetListSource()
{
    // The dataset may have been closed or have lost rows meanwhile: with 5 saved and 3 records
    // left, it stays where it is.
    if (dataSet_.Active() && savedRecNo_ > 0 && savedRecNo_ <= dataSet_.RecordCount()) dataSet_.SetRecNo(savedRecNo_);
}

void DatasetListSource::KeepRow(int row) { savedRecNo_ = row + 1; }

int DatasetListSource::RowCount() const { return dataSet_.Active() ? dataSet_.RecordCount() : 0; }

QString DatasetListSource::Header(int column) const { return toQString(columns_[column].label); }

int DatasetListSource::WidthChars(int column) const { return columns_[column].width; }

std::string DatasetListSource::rawText(int row, int packetColumn) const
{
    const DataPacket* packet = dataSet_.Packet();
    if (!packet || packetColumn < 0 || row < 0 || static_cast<std::size_t>(row) >= packet->RowCount()) return {};
    if (packet->IsNull(row, packetColumn)) return {};
    return std::string(packet->Text(row, packetColumn));
}

QString DatasetListSource::Text(int row, int column)
{
    const Column& c = columns_[column];
    if (!c.field || !c.field->OnGetText()) return toQString(rawText(row, c.packetColumn));
    try {
        // Record numbers count from 1, so row 0 is record 1. A row that is already current is not
        // set again.
        if (dataSet_.RecNo() != row + 1) dataSet_.SetRecNo(row + 1);
        return toQString(c.field->DisplayText());
    } catch (...) {
        // A failing text handler must not take the list down while it paints: the raw value
        // is shown instead.
        return toQString(rawText(row, c.packetColumn));
    }
}

std::string_view DatasetListSource::Key(int row)
{
    const DataPacket* packet = dataSet_.Packet();
    if (!packet || keyColumn_ < 0 || row < 0 || static_cast<std::size_t>(row) >= packet->RowCount()) return {};
    if (packet->IsNull(row, keyColumn_)) return {};
    return packet->Text(row, keyColumn_);
}

}  // namespace pf
