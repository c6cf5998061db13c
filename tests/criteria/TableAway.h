#pragma once
#include "TestDatabase.h"

#include <string>

namespace dgx::test {

// Takes a table away from the server while it lives, so that the server's queries on it fail
// and it refuses the calls that read it; emptyReplacement true puts an empty table of the same
// columns in its place instead, so that the calls answer with no rows.
class TableAway {
public:
    TableAway(TestDatabase& db, const std::string& table, bool emptyReplacement);
    ~TableAway();
    TableAway(const TableAway&) = delete;
    TableAway& operator=(const TableAway&) = delete;

private:
    TestDatabase& db_;
    std::string table_;
    bool replaced_;
};

}  // namespace dgx::test
