/*
 * Collects values in one flat queue, row after row, and sends them as an INSERT of many rows. A
 * full queue is written at once through the statement prepared in the constructor; Flush()
 * prepares a shorter one for the remainder. The queue is emptied only after the write has
 * returned.
 */
#include "database/BatchInsert.h"

namespace appserver {

BatchInsert::BatchInsert(Connection& db, std::string table, std::vector<std::string> columns,
                         int rowsPerBatch)
    : db_(db), table_(std::move(table)), columns_(std::move(columns)), rowsPerBatch_(rowsPerBatch)
{
    full_ = db_.Prepare(Sql(rowsPerBatch_));
    queued_.reserve(columns_.size() * rowsPerBatch_);
}

BatchInsert::~BatchInsert() = default;

// Only the fixed table and column names of the caller and '?' go into the text.
std::string BatchInsert::Sql(int rows) const
{
    // Columns a and b with rows = 2 give "INSERT INTO t (a, b) VALUES (?, ?), (?, ?)".
    std::string sql = "INSERT INTO " + table_ + " (";
    std::string row = "(";
    for (std::size_t i = 0; i < columns_.size(); ++i) {
        sql += (i ? ", " : "") + columns_[i];
        row += i ? ", ?" : "?";
    }
    sql += ") VALUES ";
    row += ")";
    for (int r = 0; r < rows; ++r) sql += (r ? ", " : "") + row;
    return sql;
}

BatchInsert& BatchInsert::Text(std::string_view utf8)
{
    Add({Value::Text, std::string(utf8)});
    return *this;
}

BatchInsert& BatchInsert::Int(std::int64_t value)
{
    Add({Value::Int, {}, value});
    return *this;
}

BatchInsert& BatchInsert::Double(double value)
{
    Add({Value::Double, {}, 0, value});
    return *this;
}

void BatchInsert::Add(Value value)
{
    queued_.push_back(std::move(value));
    if (queued_.size() == columns_.size() * rowsPerBatch_) {
        Write(*full_, rowsPerBatch_);
        queued_.clear();
    }
}

void BatchInsert::Flush()
{
    // With 3 columns, 7 queued values are two rows and a stray value (7 % 3 = 1): none of them is
    // written.
    if (queued_.size() % columns_.size() != 0)
        throw DbError("insert into " + table_ + ": the last row is incomplete");
    const std::size_t rows = queued_.size() / columns_.size();
    if (rows == 0) return;
    auto tail = db_.Prepare(Sql(static_cast<int>(rows)));
    Write(*tail, rows);
    queued_.clear();
}

void BatchInsert::Write(Statement& statement, std::size_t rows)
{
    statement.Reset();
    // Values lie in placeholder order: with 3 columns, the second row starts at queue entry 3,
    // which is parameter 4.
    for (std::size_t i = 0; i < rows * columns_.size(); ++i) {
        const Value& v = queued_[i];
        const int index = static_cast<int>(i) + 1;
        switch (v.kind) {
        case Value::Text: statement.BindText(index, v.text); break;
        case Value::Int: statement.BindInt(index, v.integer); break;
        case Value::Double: statement.BindDouble(index, v.real); break;
        }
    }
    // Stepping is what runs the INSERT; there are no rows to read.
    while (statement.Step()) {
    }
}

}  // namespace appserver
