#pragma once
#include "core/Api.h"

#include <QString>

#include <string>
#include <string_view>

namespace pf {

// The rows a list picker shows: the visible columns of a dataset, read row by row.
class PF_API ListSource {
public:
    virtual ~ListSource() = default;
    virtual int RowCount() const = 0;
    virtual int ColumnCount() const = 0;
    virtual QString Header(int column) const = 0;
    // The column's width in characters.
    virtual int WidthChars(int column) const = 0;
    // The text shown in a cell (asked with the row current, so that text handlers see it).
    virtual QString Text(int row, int column) = 0;
    // The key of a row, for code lists (Windows-1252); valid while the rows stay the same.
    virtual std::string_view Key(int row) = 0;
};

}  // namespace pf
