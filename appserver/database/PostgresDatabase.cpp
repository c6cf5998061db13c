/*
 * Implements the database interfaces over one libpq connection. Prepare() rewrites the
 * placeholders, looks the text up among the statements already prepared in the server and hands
 * out a PgStatement, which has its own values, result and row position but shares the prepared
 * name. The first Step() sends the values as text and fetches the whole result; later steps only
 * move through it. A result that reports failure becomes a DbError in CheckResult(). Statements
 * hold the bare connection pointer, so they must not be used after their connection is gone.
 */
#include "database/PostgresDatabase.h"

#include <libpq-fe.h>

#include <charconv>
#include <list>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

namespace appserver {
namespace {

// libpq's messages run over several lines, the hints indented by a tab; a log line holds one.
// Lines are joined with "; ", an indented line continues the one before.
std::string OneLine(const char* message)
{
    std::string text;
    std::string_view rest = message ? message : "";
    while (!rest.empty()) {
        const std::size_t end = rest.find('\n');
        std::string_view line = rest.substr(0, end);
        rest = end == std::string_view::npos ? std::string_view() : rest.substr(end + 1);
        // Noted before the indent is stripped, since it picks the separator: "A\n\tB\nC\n" becomes
        // "A B; C".
        const bool continues = !line.empty() && (line.front() == '\t' || line.front() == ' ');
        while (!line.empty() && (line.front() == '\t' || line.front() == ' ')) line.remove_prefix(1);
        while (!line.empty() && (line.back() == '\t' || line.back() == ' ' || line.back() == '\r'))
            line.remove_suffix(1);
        // Blank lines, also those of nothing but spaces, leave no empty "; " behind.
        if (line.empty()) continue;
        if (!text.empty()) text += continues ? " " : "; ";
        for (char c : line) text += c == '\t' ? ' ' : c;
    }
    return text;
}

// libpq numbers parameters $1, $2...; the rest of the server writes '?'.
std::string NumberPlaceholders(std::string_view sql, int& count)
{
    std::string out;
    out.reserve(sql.size() + 16);
    bool quoted = false;
    count = 0;
    for (char c : sql) {
        // A doubled quote inside a literal flips the state twice and so leaves it as it was. In "a
        // = '?' AND b = ?" only the second mark is a parameter and becomes $1.
        if (c == '\'') quoted = !quoted;
        if (c == '?' && !quoted) {
            out += '$';
            out += std::to_string(++count);
        } else {
            out += c;
        }
    }
    return out;
}

// Sole owner of a libpq result. A null pointer is a valid state, as PQclear() ignores it.
class PgResult {
public:
    PgResult() = default;
    explicit PgResult(PGresult* r) : r_(r) {}
    ~PgResult() { PQclear(r_); }
    PgResult(PgResult&& o) noexcept : r_(o.r_) { o.r_ = nullptr; }
    PgResult& operator=(PgResult&& o) noexcept
    {
        // The old result ends up in the right-hand object; when that is a temporary, it is cleared
        // at the end of the statement.
        std::swap(r_, o.r_);
        return *this;
    }
    PGresult* get() const { return r_; }

private:
    PGresult* r_ = nullptr;
};

void CheckResult(PGconn* conn, const PgResult& result, std::string_view what)
{
    // libpq returns a null result when it could not make one, for instance out of memory; the
    // reason is then found on the connection.
    const ExecStatusType status = result.get() ? PQresultStatus(result.get()) : PGRES_FATAL_ERROR;
    if (status == PGRES_COMMAND_OK || status == PGRES_TUPLES_OK) return;
    const char* message = result.get() ? PQresultErrorMessage(result.get()) : PQerrorMessage(conn);
    throw DbError("PostgreSQL " + std::string(what) + " failed: " + OneLine(message));
}

// A statement prepared in the back end, shared by every Statement of the same SQL text.
struct Prepared {
    std::string name;
    int parameters = 0;
};

class PgStatement final : public Statement {
public:
    // Members are initialised in the order of their declaration, so prepared_ is set before its
    // parameter count sizes the two vectors.
    PgStatement(PGconn* conn, std::shared_ptr<const Prepared> prepared)
        : conn_(conn), prepared_(std::move(prepared)), values_(prepared_->parameters),
          isNull_(prepared_->parameters, true)
    {
    }

    void Reset() override
    {
        result_ = PgResult();
        executed_ = false;
        row_ = -1;
        // The old texts stay in values_ but count as NULL until bound again, so no value carries
        // over into the next run.
        isNull_.assign(isNull_.size(), true);
    }
    void BindText(int index, std::string_view utf8) override { Set(index, std::string(utf8)); }
    void BindInt(int index, std::int64_t value) override { Set(index, std::to_string(value)); }
    void BindDouble(int index, double value) override
    {
        // to_chars() writes the shortest text that reads back as the same double, with a decimal
        // point whatever the locale; 32 bytes are enough for that form.
        char buffer[32];
        auto end = std::to_chars(buffer, buffer + sizeof buffer, value).ptr;
        Set(index, std::string(buffer, end));
    }
    bool Step() override
    {
        // With two result rows, row_ goes from -1 to 0, 1 and 2, and the third call returns false.
        // A command without rows has run by the time its first call returns false. Only Reset()
        // lets the statement run again.
        if (!executed_) Execute();
        return ++row_ < rows_;
    }
    int ColumnCount() const override { return PQnfields(result_.get()); }
    bool IsNull(int column) const override { return PQgetisnull(result_.get(), row_, column); }
    std::string_view Text(int column) const override
    {
        // The view points into result_ and is valid until the next Reset() or the end of this
        // statement.
        return {PQgetvalue(result_.get(), row_, column),
                static_cast<std::size_t>(PQgetlength(result_.get(), row_, column))};
    }

private:
    void Set(int index, std::string value)
    {
        if (index < 1 || index > static_cast<int>(values_.size()))
            throw DbError("PostgreSQL bind: no parameter " + std::to_string(index));
        values_[index - 1] = std::move(value);
        isNull_[index - 1] = false;
    }
    void Execute()
    {
        // The pointers borrow the strings in values_, which stay unchanged during the call; a null
        // pointer is how libpq is told SQL NULL.
        std::vector<const char*> pointers(values_.size());
        for (std::size_t i = 0; i < values_.size(); ++i)
            pointers[i] = isNull_[i] ? nullptr : values_[i].c_str();
        // The last argument, 0, asks for results as text, which is what Text() hands out
        // unconverted.
        result_ = PgResult(PQexecPrepared(conn_, prepared_->name.c_str(), static_cast<int>(pointers.size()),
                                          pointers.data(), nullptr, nullptr, 0));
        CheckResult(conn_, result_, "query");
        executed_ = true;
        rows_ = PQntuples(result_.get());
        row_ = -1;
    }

    PGconn* conn_;
    std::shared_ptr<const Prepared> prepared_;
    std::vector<std::string> values_;
    std::vector<bool> isNull_;
    PgResult result_;
    bool executed_ = false;
    int rows_ = 0;
    int row_ = -1;
};

class PgConnection final : public Connection {
public:
    explicit PgConnection(const PostgresOptions& o)
    {
        // Keyword arrays rather than a connection string: no value is ever parsed as syntax.
        const std::string timeout = "10";
        // Keys and values pair up by position, and a null ends both arrays. libpq skips a key with
        // an empty value, so an unset option falls back to its environment variable or default.
        std::vector<const char*> keys = {"host", "port", "dbname", "user", "application_name",
                                         "client_encoding", "connect_timeout"};
        std::vector<const char*> values = {o.host.c_str(), o.port.c_str(), o.dbname.c_str(),
                                           o.user.c_str(), "dgx51200-appserver", "UTF8",
                                           timeout.c_str()};
        if (!o.password.empty()) {
            keys.push_back("password");
            values.push_back(o.password.c_str());
        }
        keys.push_back(nullptr);
        values.push_back(nullptr);
        conn_ = PQconnectdbParams(keys.data(), values.data(), 0);
        if (!conn_ || PQstatus(conn_) != CONNECTION_OK) {
            // Copied first, because the error text belongs to the connection that PQfinish()
            // frees. The destructor does not run when the constructor throws, so a failed
            // connection is released here.
            const std::string message = "cannot connect to PostgreSQL (" + Where(o) +
                                        "): " + OneLine(conn_ ? PQerrorMessage(conn_) : "out of memory");
            PQfinish(conn_);
            conn_ = nullptr;
            throw DbError(message);
        }
        describe_ = "PostgreSQL database " + Where(o);
        Execute("SET statement_timeout = " + std::to_string(o.statementTimeoutMs));
        // The default for later transactions of this session: the server then refuses their
        // writes.
        if (o.readOnly) Execute("SET default_transaction_read_only = on");
    }
    ~PgConnection() override { PQfinish(conn_); }

    std::unique_ptr<Statement> Prepare(std::string_view sql) override
    {
        int parameters = 0;
        std::string text = NumberPlaceholders(sql, parameters);
        // Looked up by the numbered text, so equal SQL shares one server statement. splice() moves
        // the entry to the front without invalidating the iterator kept in the map.
        if (auto found = prepared_.find(text); found != prepared_.end()) {
            recent_.splice(recent_.begin(), recent_, found->second);
            return std::make_unique<PgStatement>(conn_, found->second->prepared);
        }
        auto prepared = std::make_shared<Prepared>();
        // The counter only grows, so a name is not used twice on this connection, even after its
        // statement was deallocated.
        prepared->name = "s" + std::to_string(++statements_);
        prepared->parameters = parameters;
        PgResult result(PQprepare(conn_, prepared->name.c_str(), text.c_str(), parameters, nullptr));
        CheckResult(conn_, result, "prepare");
        recent_.push_front({text, prepared});
        prepared_.emplace(std::move(text), recent_.begin());
        // The local pointer and the list both hold the new entry, so its use count is 2 and
        // Evict() passes over it.
        Evict();
        return std::make_unique<PgStatement>(conn_, std::move(prepared));
    }
    void Execute(std::string_view sql) override
    {
        const std::string text(sql);
        PgResult result(PQexec(conn_, text.c_str()));
        CheckResult(conn_, result, "statement");
    }
    bool HasTable(std::string_view name) override
    {
        // PostgreSQL folds unquoted names to lower case, so a table created as FILIAL is listed as
        // filial.
        auto stmt = Prepare(
            "SELECT 1 FROM information_schema.tables WHERE table_schema = current_schema() "
            "AND table_name = lower(?)");
        stmt->BindText(1, name);
        return stmt->Step();
    }
    bool HasIndex(std::string_view name) override
    {
        auto stmt = Prepare("SELECT 1 FROM pg_indexes WHERE schemaname = current_schema() AND indexname = lower(?)");
        stmt->BindText(1, name);
        return stmt->Step();
    }
    // The quotes belong to the name: without them PostgreSQL would fold it to lower case and look
    // for another collation.
    std::string_view ByteCollation() const override { return "\"C\""; }
    bool ColumnInByteOrder(std::string_view table, std::string_view column) override
    {
        // A column without a collation of its own takes the database's, which may be
        // linguistic; only one declared "C" (or its synonym POSIX) is sure to be in byte order.
        auto stmt = Prepare(
            "SELECT collation_name FROM information_schema.columns WHERE table_schema = current_schema() "
            "AND table_name = lower(?) AND column_name = lower(?)");
        stmt->BindText(1, table);
        stmt->BindText(2, column);
        if (!stmt->Step())
            throw DbError("PostgreSQL has no column " + std::string(table) + "." + std::string(column) + " in " +
                          describe_);
        // NULL means the column names no collation of its own; it becomes an empty view and so the
        // answer false.
        const std::string_view collation = stmt->IsNull(0) ? std::string_view() : stmt->Text(0);
        return collation == "C" || collation == "POSIX";
    }
    std::string Describe() const override { return describe_; }

private:
    static std::string Where(const PostgresOptions& o)
    {
        auto shown = [](const std::string& v) { return v.empty() ? std::string("(default)") : v; };
        return "dbname=" + shown(o.dbname) + " host=" + shown(o.host) + " port=" + shown(o.port) +
               " user=" + shown(o.user);
    }

    // Each statement keeps its plan in the back end until it is deallocated. The report's SQL
    // differs with its filters, list lengths and sort order, so statements are kept for reuse
    // up to kKeptStatements, the least recently used deallocated beyond that; one that a
    // Statement still uses stays (the module's lookups live as long as the connection).
    void Evict()
    {
        // Walks from the least recently used end until the count fits: with 33 entries, the first
        // one not in use goes. When too many are in use, the walk stops at the front and the count
        // stays above the limit for now.
        for (auto it = recent_.end(); prepared_.size() > kKeptStatements && it != recent_.begin();) {
            --it;
            if (it->prepared.use_count() > 1) continue;
            // Built before the entry is erased, which may free the name. The map entry goes before
            // the list entry, whose text is the key to find it by.
            const std::string sql = "DEALLOCATE " + it->prepared->name;
            prepared_.erase(it->sql);
            it = recent_.erase(it);
            Execute(sql);
        }
    }

    struct Kept {
        std::string sql;  // as sent, with $n placeholders
        std::shared_ptr<const Prepared> prepared;
    };
    static constexpr std::size_t kKeptStatements = 32;

    PGconn* conn_ = nullptr;
    std::string describe_;
    std::uint64_t statements_ = 0;
    std::list<Kept> recent_;  // most recently prepared first
    // Maps the sent text to its place in recent_. List iterators survive moves and the erasure of
    // other entries, but both containers must gain and lose an entry together.
    std::unordered_map<std::string, std::list<Kept>::iterator> prepared_;
};

}  // namespace

std::unique_ptr<Connection> OpenPostgres(const PostgresOptions& options)
{
    return std::make_unique<PgConnection>(options);
}

}  // namespace appserver
