#pragma once
#include "core/Api.h"
#include "utils/ListSource.h"

#include <string>
#include <vector>

namespace pf {

class TClientDataSet;
class TField;

// The rows of a client dataset as a list picker shows them: its visible persistent fields
// (the mark column IDMARCADO left out, the picker draws its own), with their display labels
// and widths. A dataset without persistent fields shows every packet field.
// Texts of a field with an OnGetText handler are asked with the dataset on that row, so that
// the handler sees it; other texts are read straight from the packet. The dataset's current
// row is put back when the source is destroyed, unless KeepRow was called.
class PF_API DatasetListSource : public ListSource {
public:
    static constexpr const char* kMarkField = "IDMARCADO";

    // keyFieldName may be empty when no keys are wanted. Throws pf::Exception when the dataset
    // has no field of that name.
    DatasetListSource(TClientDataSet& dataSet, const std::string& keyFieldName);
    ~DatasetListSource() override;
    DatasetListSource(const DatasetListSource&) = delete;
    DatasetListSource& operator=(const DatasetListSource&) = delete;

    int RowCount() const override;
    int ColumnCount() const override { return static_cast<int>(columns_.size()); }
    QString Header(int column) const override;
    int WidthChars(int column) const override;
    QString Text(int row, int column) override;
    std::string_view Key(int row) override;

    // Leaves the dataset on row (0-based) when the source goes.
    void KeepRow(int row);

private:
    struct Column {
        TField* field = nullptr;  // nullptr: a packet field without a persistent field
        int packetColumn = -1;
        std::string label;
        int width = 0;
    };
    std::string rawText(int row, int packetColumn) const;

    TClientDataSet& dataSet_;
    std::vector<Column> columns_;
    int keyColumn_ = -1;
    int savedRecNo_;
};

}  // namespace pf
