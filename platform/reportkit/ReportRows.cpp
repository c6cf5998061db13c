/*
 * Binds a report definition to a data packet, resolving field names to column indexes once so that
 * later reads need no lookup by name. The constructor fills the parallel lists for columns and
 * groups, then sorts a list of row numbers while the packet stays as it is. Definition and packet
 * are held by pointer, so both must outlive the object.
 */
#include "reportkit/ReportRows.h"

#include "core/Cp1252.h"
#include "core/Exceptions.h"

#include <algorithm>
#include <numeric>

namespace pf {
namespace {

struct Key {
    int field;
    bool numeric;
    bool descending;
};

// A null sorts before a value and two nulls tie; negating c for a descending key also moves the
// nulls to the end.
int compare(const DataPacket& d, const Key& k, std::size_t a, std::size_t b)
{
    const bool na = d.IsNull(a, k.field), nb = d.IsNull(b, k.field);
    int c = 0;
    if (na || nb) c = na == nb ? 0 : (na ? -1 : 1);
    else if (k.numeric) {
        const double x = d.Number(a, k.field), y = d.Number(b, k.field);
        c = x < y ? -1 : (y < x ? 1 : 0);
    } else {
        c = d.Text(a, k.field).compare(d.Text(b, k.field));
    }
    return k.descending ? -c : c;
}

}  // namespace

int ReportRows::Field(const std::string& name) const
{
    const int f = data_->FieldIndex(name);
    if (f < 0)
        throw Exception(cp("O campo '") + name + cp("' da definição do relatório não existe nos dados do relatório."));
    return f;
}

ReportRows::ReportRows(const ReportDefinition& def, const DataPacket& data) : definition_(&def), data_(&data)
{
    for (const ReportColumn& c : def.columns) {
        // Looked up before the visibility test, so a hidden column with an unknown field still
        // throws.
        const int f = Field(c.field);
        if (!c.visible) continue;
        columns_.push_back(&c);
        columnFields_.push_back(f);
    }
    for (const ReportGroup& g : def.groups) {
        groups_.push_back(&g);
        groupFields_.push_back(Field(g.field));
        groupNameFields_.push_back(g.nameField.empty() ? -1 : Field(g.nameField));
    }
    std::vector<Key> keys;
    for (const ReportSort& s : def.RowOrder()) {
        const int f = Field(s.field);
        keys.push_back({f, data.Fields()[f].type != FieldType::String, s.descending});
    }
    order_.resize(data.RowCount());
    std::iota(order_.begin(), order_.end(), 0u);
    auto less = [&](std::uint32_t a, std::uint32_t b) {
        // The first key that differs decides; a full tie is false both ways, and the stable sort
        // then leaves packet order.
        for (const Key& k : keys)
            if (const int c = compare(data, k, a, b)) return c < 0;
        return false;
    };
    // The server sends the rows in this order already; sorting again only when they are not
    // keeps groups together whatever the database's collation did.
    if (!std::is_sorted(order_.begin(), order_.end(), less)) std::stable_sort(order_.begin(), order_.end(), less);
}

}  // namespace pf
