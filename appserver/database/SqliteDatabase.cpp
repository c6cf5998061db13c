#include "database/SqliteDatabase.h"

#include "database/SqliteSharedRead.h"

#include <sqlite3.h>

#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

namespace appserver {
namespace {

std::string ErrorText(sqlite3* db, std::string_view what)
{
    return std::string(what) + ": " + (db ? sqlite3_errmsg(db) : "out of memory");
}

// A column read once per row: asking whether it is null and then for its text would
// otherwise cost three calls into SQLite instead of two.
struct Cell {
    const char* text = nullptr;  // nullptr: SQL NULL
    std::size_t bytes = 0;
    std::uint64_t row = 0;  // the row it was read on; 0: never
};
const Cell kNullCell{};

class SqliteStatement final : public Statement {
public:
    SqliteStatement(sqlite3* db, sqlite3_stmt* stmt)
        : db_(db), stmt_(stmt), row_(static_cast<std::size_t>(sqlite3_column_count(stmt)))
    {
    }
    ~SqliteStatement() override { sqlite3_finalize(stmt_); }

    void Reset() override
    {
        sqlite3_reset(stmt_);
        sqlite3_clear_bindings(stmt_);
        ++rowNumber_;
    }
    void BindText(int index, std::string_view utf8) override
    {
        Check(sqlite3_bind_text(stmt_, index, utf8.data(), static_cast<int>(utf8.size()),
                                SQLITE_TRANSIENT),
              "bind");
    }
    void BindInt(int index, std::int64_t value) override
    {
        Check(sqlite3_bind_int64(stmt_, index, value), "bind");
    }
    void BindDouble(int index, double value) override
    {
        Check(sqlite3_bind_double(stmt_, index, value), "bind");
    }
    bool Step() override
    {
        ++rowNumber_;
        const int rc = sqlite3_step(stmt_);
        if (rc == SQLITE_ROW) return true;
        if (rc == SQLITE_DONE) return false;
        throw DbError(ErrorText(db_, "SQLite query failed"));
    }
    int ColumnCount() const override { return sqlite3_column_count(stmt_); }
    bool IsNull(int column) const override { return Value(column).text == nullptr; }
    std::string_view Text(int column) const override
    {
        const Cell& c = Value(column);
        return c.text ? std::string_view(c.text, c.bytes) : std::string_view();
    }
    bool Read(int column, std::string_view& utf8) const override
    {
        // SQLite gives a null pointer for SQL NULL (and for a column out of range).
        const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(stmt_, column));
        if (!text) return false;
        utf8 = std::string_view(text, static_cast<std::size_t>(sqlite3_column_bytes(stmt_, column)));
        return true;
    }

private:
    const Cell& Value(int column) const
    {
        if (column < 0 || static_cast<std::size_t>(column) >= row_.size()) return kNullCell;
        Cell& c = row_[static_cast<std::size_t>(column)];
        if (c.row != rowNumber_) {
            // For an SQL NULL the text is a null pointer; an empty text is a pointer to "".
            c.text = reinterpret_cast<const char*>(sqlite3_column_text(stmt_, column));
            c.bytes = c.text ? static_cast<std::size_t>(sqlite3_column_bytes(stmt_, column)) : 0;
            c.row = rowNumber_;
        }
        return c;
    }
    void Check(int rc, std::string_view what)
    {
        if (rc != SQLITE_OK) throw DbError(ErrorText(db_, std::string("SQLite ") + std::string(what)));
    }
    sqlite3* db_;
    sqlite3_stmt* stmt_;
    mutable std::vector<Cell> row_;  // per result column
    std::uint64_t rowNumber_ = 1;    // counts steps and resets, so that old reads never count
};

class SqliteConnection final : public Connection {
public:
    explicit SqliteConnection(const SqliteOptions& o) : path_(o.path)
    {
        int flags = SQLITE_OPEN_NOMUTEX | SQLITE_OPEN_READWRITE;
        if (o.create) flags |= SQLITE_OPEN_CREATE;
        const int rc = sqlite3_open_v2(o.path.c_str(), &db_, flags, nullptr);
        if (rc != SQLITE_OK) {
            const std::string message = ErrorText(db_, "cannot open SQLite database " + o.path);
            sqlite3_close(db_);
            throw DbError(message);
        }
        sqlite3_busy_timeout(db_, o.busyTimeoutMs);
        sqlite3_extended_result_codes(db_, 1);
        Execute("PRAGMA foreign_keys = ON");
        // Readers and a seeding writer may meet; WAL lets them.
        if (o.create) Execute("PRAGMA journal_mode = WAL");
        if (o.readOnly) {
            Execute("PRAGMA query_only = ON");
            // Readers map the file: pages come from the system's cache, shared by every worker,
            // rather than being copied into a small cache of each connection.
            Execute("PRAGMA mmap_size = 1073741824");
        }
        // Only seeding writes; a large seed in one transaction would spill a small cache to disk
        // over and over.
        if (!o.readOnly) Execute("PRAGMA cache_size = -262144");
        sharedRead_ = std::make_unique<SqliteSharedRead>(db_);
    }
    ~SqliteConnection() override
    {
        sharedRead_.reset();
        sqlite3_close_v2(db_);
    }

    std::unique_ptr<Statement> Prepare(std::string_view sql) override
    {
        sqlite3_stmt* stmt = nullptr;
        const int rc = sqlite3_prepare_v3(db_, sql.data(), static_cast<int>(sql.size()),
                                          SQLITE_PREPARE_PERSISTENT, &stmt, nullptr);
        if (rc != SQLITE_OK) throw DbError(ErrorText(db_, "SQLite cannot prepare a statement"));
        return std::make_unique<SqliteStatement>(db_, stmt);
    }
    void Execute(std::string_view sql) override
    {
        const std::string text(sql);
        char* error = nullptr;
        if (sqlite3_exec(db_, text.c_str(), nullptr, nullptr, &error) != SQLITE_OK) {
            std::string message = "SQLite statement failed: ";
            message += error ? error : sqlite3_errmsg(db_);
            sqlite3_free(error);
            throw DbError(message);
        }
    }
    bool HasTable(std::string_view name) override
    {
        auto stmt = Prepare("SELECT 1 FROM sqlite_master WHERE type = 'table' AND lower(name) = lower(?)");
        stmt->BindText(1, name);
        return stmt->Step();
    }
    bool HasIndex(std::string_view name) override
    {
        auto stmt = Prepare("SELECT 1 FROM sqlite_master WHERE type = 'index' AND lower(name) = lower(?)");
        stmt->BindText(1, name);
        return stmt->Step();
    }
    std::string_view ByteCollation() const override { return "BINARY"; }
    bool ColumnInByteOrder(std::string_view table, std::string_view column) override
    {
        const std::string t(table), c(column);
        const char* collation = nullptr;
        if (sqlite3_table_column_metadata(db_, "main", t.c_str(), c.c_str(), nullptr, &collation, nullptr, nullptr,
                                          nullptr) != SQLITE_OK)
            throw DbError(ErrorText(db_, "SQLite cannot read the column " + t + "." + c));
        return collation && sqlite3_stricmp(collation, "BINARY") == 0;
    }
    std::string Describe() const override { return "SQLite database " + path_; }

    void BeginSharedRead() override { sharedRead_->Begin(); }
    void EndSharedRead() override { sharedRead_->End(); }

private:
    std::string path_;
    sqlite3* db_ = nullptr;
    std::unique_ptr<SqliteSharedRead> sharedRead_;
};

}  // namespace

std::unique_ptr<Connection> OpenSqlite(const SqliteOptions& options)
{
    // SQLite counts its memory under one lock for the whole process, which every worker then
    // waits for at each allocation; nothing here reads those counts. Only possible before
    // SQLite's first use, so it is done once, at the first opening.
    static std::once_flag configured;
    std::call_once(configured, [] { sqlite3_config(SQLITE_CONFIG_MEMSTATUS, 0); });
    return std::make_unique<SqliteConnection>(options);
}

}  // namespace appserver
