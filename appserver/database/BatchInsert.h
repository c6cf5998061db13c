#pragma once
#include "database/Database.h"

#include <memory>
#include <string>
#include <vector>

namespace appserver {

// Inserts rows many at a time through one prepared multi-row INSERT: a round trip per batch
// rather than per row, which is what makes a large seed on PostgreSQL quick.
class BatchInsert {
public:
    BatchInsert(Connection& db, std::string table, std::vector<std::string> columns,
                int rowsPerBatch = 100);
    ~BatchInsert();

    // Values of one row, column by column; a row is queued once its last column is given.
    BatchInsert& Text(std::string_view utf8);
    BatchInsert& Int(std::int64_t value);
    BatchInsert& Double(double value);
    // Writes the rows still queued. Must be called before the transaction commits.
    void Flush();

private:
    struct Value {
        enum { Text, Int, Double } kind;
        std::string text;
        std::int64_t integer = 0;
        double real = 0;
    };
    void Add(Value value);
    void Write(Statement& statement, std::size_t rows);
    std::string Sql(int rows) const;

    Connection& db_;
    std::string table_;
    std::vector<std::string> columns_;
    int rowsPerBatch_;
    std::unique_ptr<Statement> full_;
    std::vector<Value> queued_;
};

}  // namespace appserver
