#include "database/SqliteSharedRead.h"

#include "database/Database.h"

#include <atomic>
#include <cstring>
#include <string>

namespace appserver {
namespace {

// The size of the pieces SQLite maps the shared index in; the header is at the start of the first.
constexpr int kIndexRegionBytes = 32768;

}  // namespace

SqliteSharedRead::~SqliteSharedRead()
{
    // The connection ends the transaction itself when it closes; only the statements are ours.
    sqlite3_finalize(begin_);
    sqlite3_finalize(commit_);
}

void SqliteSharedRead::Begin()
{
    // A failed statement may have rolled the transaction back meanwhile.
    if (open_ && sqlite3_get_autocommit(db_)) open_ = false;
    if (open_) {
        const std::uint32_t* index = Index();
        if (index) {
            const Header now = Read(index);
            if (known_ && now == seen_) return;
            // Read while the old transaction still holds the index in place, and before the new
            // one takes its snapshot: the snapshot can only be newer than what is remembered, so a
            // header that later reads the same again means nothing was committed after it.
            seen_ = now;
            known_ = true;
        } else {
            known_ = false;
        }
        End();
    }
    Run(begin_, "BEGIN");
    open_ = true;
    ++opened_;
}

void SqliteSharedRead::End()
{
    if (!open_) return;
    open_ = false;
    if (sqlite3_get_autocommit(db_)) return;
    Run(commit_, "COMMIT");
}

const std::uint32_t* SqliteSharedRead::Index()
{
    if (mode_ == Mode::Unknown) {
        // Asking SQLite to map the index of a database that has none would make one. A database
        // in WAL mode stays in it while this connection is open: leaving it takes a lock that
        // the connection's own, held for its whole life in that mode, refuses.
        sqlite3_stmt* statement = nullptr;
        mode_ = Mode::Other;
        if (sqlite3_prepare_v2(db_, "PRAGMA journal_mode", -1, &statement, nullptr) == SQLITE_OK &&
            sqlite3_step(statement) == SQLITE_ROW) {
            const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(statement, 0));
            if (text && sqlite3_stricmp(text, "wal") == 0) mode_ = Mode::Wal;
        }
        sqlite3_finalize(statement);
    }
    if (mode_ != Mode::Wal) return nullptr;
    sqlite3_file* file = nullptr;
    if (sqlite3_file_control(db_, "main", SQLITE_FCNTL_FILE_POINTER, &file) != SQLITE_OK || !file ||
        !file->pMethods || file->pMethods->iVersion < 2 || !file->pMethods->xShmMap)
        return nullptr;
    volatile void* region = nullptr;
    // Already mapped for the open transaction: SQLite hands back its own mapping.
    if (file->pMethods->xShmMap(file, 0, kIndexRegionBytes, 0, &region) != SQLITE_OK || !region) return nullptr;
    return static_cast<const std::uint32_t*>(const_cast<const void*>(region));
}

SqliteSharedRead::Header SqliteSharedRead::Read(const std::uint32_t* index)
{
    // Other processes write it at any time; each word is read as it stands in memory now.
    Header header;
    std::atomic_thread_fence(std::memory_order_acquire);
    for (std::size_t i = 0; i < kHeaderWords; ++i) header[i] = __atomic_load_n(index + i, __ATOMIC_RELAXED);
    return header;
}

void SqliteSharedRead::Run(sqlite3_stmt*& statement, const char* sql)
{
    if (!statement && sqlite3_prepare_v3(db_, sql, -1, SQLITE_PREPARE_PERSISTENT, &statement, nullptr) != SQLITE_OK)
        throw DbError(std::string("SQLite cannot prepare ") + sql + ": " + sqlite3_errmsg(db_));
    const int rc = sqlite3_step(statement);
    sqlite3_reset(statement);
    if (rc != SQLITE_DONE) throw DbError(std::string("SQLite ") + sql + " failed: " + sqlite3_errmsg(db_));
}

}  // namespace appserver
