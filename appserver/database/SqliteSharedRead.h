#pragma once
#include <sqlite3.h>

#include <array>
#include <cstdint>

namespace appserver {

// A read transaction on one SQLite connection, kept for the reads that follow for as long as
// nothing has been committed since it began, so that each of them still sees every change
// committed before it, by any process.
//
// Beginning a read transaction costs SQLite three system calls: a lock on a slot of the log's
// shared index, dropped again at the end, and, while the log is empty, the database file's size.
// That is more than a lookup by key costs. The index's header, which every process that has the
// database open maps into its memory, changes with each commit (its change counter, its last
// frame, its checksum), and with nothing else that changes what a reader sees; so a transaction
// begun when the header read as it reads now holds the same data as a new one would, and keeping
// it costs a comparison of 96 bytes. A database not in WAL mode has no such index: there, each
// Begin opens a transaction of its own.
class SqliteSharedRead {
public:
    explicit SqliteSharedRead(sqlite3* db) : db_(db) {}
    ~SqliteSharedRead();
    SqliteSharedRead(const SqliteSharedRead&) = delete;
    SqliteSharedRead& operator=(const SqliteSharedRead&) = delete;

    // Leaves open a read transaction that sees every change committed before this call: the one
    // already open when nothing has been committed since it began, else a new one. Throws DbError.
    void Begin();
    // Ends the transaction, if one is open, so that the log can be checkpointed past it.
    void End();  // throws DbError
    // How many transactions Begin has opened.
    std::uint64_t Opened() const { return opened_; }

private:
    static constexpr std::size_t kHeaderWords = 24;  // both copies of the index's header
    using Header = std::array<std::uint32_t, kHeaderWords>;

    // The shared index as SQLite maps it for this connection; nullptr when the database is not
    // in WAL mode. Asked only while a transaction is open: SQLite cannot unmap it then.
    const std::uint32_t* Index();
    static Header Read(const std::uint32_t* index);
    void Run(sqlite3_stmt*& statement, const char* sql);

    sqlite3* db_;
    sqlite3_stmt* begin_ = nullptr;
    sqlite3_stmt* commit_ = nullptr;
    enum class Mode { Unknown, Wal, Other } mode_ = Mode::Unknown;
    bool open_ = false;   // a transaction of ours is open
    bool known_ = false;  // seen_ holds the header as it was before the open transaction began
    Header seen_{};
    std::uint64_t opened_ = 0;
};

}  // namespace appserver
