#pragma once
#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>

// The one seam between the server and its database. Everything that differs between SQLite
// and PostgreSQL lives behind these two interfaces; callers write portable SQL with '?'
// placeholders and never put outside text into it.
namespace appserver {

// A database failure. The message says what failed, in UTF-8, and never holds a password.
class DbError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// A prepared statement. Use: Reset(), Bind...(1-based), then Step() until it returns false;
// the row accessors (0-based columns) are valid after a Step() that returned true.
class Statement {
public:
    virtual ~Statement() = default;
    virtual void Reset() = 0;
    virtual void BindText(int index, std::string_view utf8) = 0;
    virtual void BindInt(int index, std::int64_t value) = 0;
    virtual void BindDouble(int index, double value) = 0;
    virtual bool Step() = 0;
    virtual int ColumnCount() const = 0;
    virtual bool IsNull(int column) const = 0;
    virtual std::string_view Text(int column) const = 0;  // UTF-8; numbers as their text
    // The column's text, or false for SQL NULL: one call where a large list would otherwise
    // make two per value.
    virtual bool Read(int column, std::string_view& utf8) const
    {
        if (IsNull(column)) return false;
        utf8 = Text(column);
        return true;
    }
};

class Connection {
public:
    virtual ~Connection() = default;
    virtual std::unique_ptr<Statement> Prepare(std::string_view sql) = 0;
    // Statements without parameters or results: DDL and transaction control.
    virtual void Execute(std::string_view sql) = 0;
    virtual bool HasTable(std::string_view name) = 0;
    // Whether an index of that name exists (names compared regardless of case).
    virtual bool HasIndex(std::string_view name) = 0;
    // The collation, as written after COLLATE, that compares texts by their UTF-8 bytes:
    // BINARY on SQLite (its default), "C" on PostgreSQL, whose default may be linguistic.
    virtual std::string_view ByteCollation() const = 0;
    // Whether the column compares by its UTF-8 bytes when no collation is named, so that its
    // index serves a range compared in ByteCollation().
    virtual bool ColumnInByteOrder(std::string_view table, std::string_view column) = 0;
    // Lets the reads that follow share one snapshot of the database until EndSharedRead(),
    // where a snapshot of each statement's own costs more than the read itself: the snapshot
    // already open when nothing has been committed since it began, else a new one, so that
    // the reads see every change committed before this call. A no-op where a snapshot costs
    // nothing worth sharing (PostgreSQL takes one in shared memory).
    virtual void BeginSharedRead() {}
    virtual void EndSharedRead() {}
    // What the connection reaches, for logs and messages; never a password.
    virtual std::string Describe() const = 0;
};

// Commits only when told; leaving the scope otherwise rolls back.
class Transaction {
public:
    explicit Transaction(Connection& c) : c_(c) { c_.Execute("BEGIN"); }
    ~Transaction();
    void Commit();
    Transaction(const Transaction&) = delete;
    Transaction& operator=(const Transaction&) = delete;

private:
    Connection& c_;
    bool done_ = false;
};

}  // namespace appserver
