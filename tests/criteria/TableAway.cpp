#include "TableAway.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace dgx::test {

// A table's name cannot be bound; the tests name their tables themselves.
TableAway::TableAway(TestDatabase& db, const std::string& table, bool emptyReplacement)
    : db_(db), table_(table), replaced_(emptyReplacement)
{
    db_.Execute("ALTER TABLE " + table_ + " RENAME TO " + table_ + "_AWAY");
    if (replaced_) db_.Execute("CREATE TABLE " + table_ + " AS SELECT * FROM " + table_ + "_AWAY WHERE 0");
}

TableAway::~TableAway()
{
    try {
        if (replaced_) db_.Execute("DROP TABLE " + table_);
        db_.Execute("ALTER TABLE " + table_ + "_AWAY RENAME TO " + table_);
    } catch (const std::exception& e) {
        // The suite's server and its database outlive this test: say why later tests may
        // find the table missing.
        ADD_FAILURE() << "table " << table_ << " not put back: " << e.what();
    }
}

}  // namespace dgx::test
