/*
 * Turns the report's criteria into one SELECT over the returns, runs it and encodes the rows as a
 * data packet. Columns is the one list behind the SELECT, the packet's fields and the sort keys
 * accepted, so its order fixes both the query and the packet. ReadSortKeys checks the client's
 * order first; RunReturnsReport then builds the text with Sql, binds the values with Bind and
 * steps through the rows. Long code lists and inexact budget ranges are left out of the query's
 * final word and tested row by row before AddValue writes anything.
 */
#include "module/ReportQuery.h"

#include "module/BudgetRange.h"
#include "core/Cp1252.h"
#include "core/DateUtils.h"
#include "core/Exceptions.h"
#include "core/Wire.h"

#include <charconv>
#include <cstdlib>
#include <unordered_set>

namespace appserver {
namespace {

using pf::FieldType;
using pf::Variant;

// A field of the report's rows: its packet definition and the expression that reads it.
struct Column {
    pf::FieldDef def;
    const char* sql;
};

const std::vector<Column>& Columns()
{
    // Moving an entry moves its field in the packet too, and the index constants below must follow
    // by hand.
    static const std::vector<Column> columns = {
        {{"CDFILIAL", FieldType::String, 4}, "D.CDFILIAL"},
        {{"NMFILIAL", FieldType::String, 30}, "F.NMFILIAL"},
        {{"NRORCA", FieldType::String, 10}, "D.NRORCA"},
        {{"CDFILIPEDORC", FieldType::String, 4}, "D.CDFILIPEDORC"},
        {{"DTENTRSAID", FieldType::Date, 0}, "D.DTENTRSAID"},
        {{"CDCLIENTE", FieldType::String, 21}, "D.CDCLIENTE"},
        {{"NMCLIENTE", FieldType::String, 50}, "C.NMCLIENTE"},
        {{"CDDEPTO", FieldType::String, 3}, "D.CDDEPTO"},
        {{"NMDEPTO", FieldType::String, 30}, "P.NMDEPTO"},
        {{"QTDEVOLVIDA", FieldType::Integer, 0}, "D.QTDEVOLVIDA"},
        {{"VRDEVOLVIDO", FieldType::Float, 0}, "D.VRDEVOLVIDO"},
    };
    return columns;
}

// Zero-based positions in Columns, used to read a value back for the row checks: CDFILIAL is 0, so
// NRORCA is 2.
constexpr int kBudgetColumn = 2;
constexpr int kClientColumn = 5;
constexpr int kDepartmentColumn = 7;

// Exact match by name, null when there is no such field. A client's sort field reaches ORDER BY as
// the sql of the entry found here, not as its own text.
const Column* FindColumn(const std::string& name)
{
    for (const Column& c : Columns())
        if (c.def.name == name) return &c;
    return nullptr;
}

// How a code list restricts the query: bound code by code, or matched row by row here.
struct CodeFilter {
    // Points into the criteria, which must outlive the filter; null means no list was given and
    // nothing is restricted.
    const std::vector<std::string>* codes = nullptr;
    bool bound = false;
    // Filled only when the list is too long to bind: 1000 codes are bound, 1001 go in here.
    std::unordered_set<std::string> set;

    explicit CodeFilter(const std::optional<std::vector<std::string>>& list)
    {
        if (!list) return;
        codes = &*list;
        bound = list->size() <= kMaxBoundCodes;
        if (!bound) set.insert(list->begin(), list->end());
    }
    // True at once when there is no list or the query's IN has already chosen the rows; otherwise
    // the code must equal one of the set byte for byte.
    bool Passes(std::string_view code) const { return !codes || bound || set.count(std::string(code)); }
};

// Only the fixed fragments below, the database's byte collation and '?' go into the text;
// every value is bound.
std::string Sql(const ReportCriteria& c, const BudgetRange& budget, const CodeFilter& clients,
                const CodeFilter& departments, const std::vector<SortKey>& order, std::string_view byteCollation)
{
    std::string sql = "SELECT ";
    for (std::size_t i = 0; i < Columns().size(); ++i) sql += (i ? ", " : "") + std::string(Columns()[i].sql);
    // Inner joins: a return whose branch, client or department has no row of its own is left out.
    // Departments join by branch as well as code, or a code used in two branches would double the
    // return.
    sql += " FROM DEVOLUCAO D"
           " JOIN FILIAL F ON F.CDFILIAL = D.CDFILIAL"
           " JOIN CLIENTE C ON C.CDCLIENTE = D.CDCLIENTE"
           " JOIN DEPARTAMENTO P ON P.CDFILIAL = D.CDFILIAL AND P.CDDEPTO = D.CDDEPTO"
           " WHERE D.CDFILIAL = ?";
    // The optional conditions follow the same tests and the same order as in Bind; a change to one
    // function needs the same change in the other.
    if (c.processBranch) sql += " AND D.CDFILIPEDORC = ?";
    // Named, not left to the column: the range is read in byte order on any database.
    const std::string nrorca = " AND D.NRORCA COLLATE " + std::string(byteCollation);
    if (budget.IndexFrom()) sql += nrorca + " >= ?";
    // BudgetRange says whether its upper bound belongs to the range, which picks the operator.
    if (budget.IndexTo()) sql += nrorca + (budget.IndexToIncluded() ? " <= ?" : " < ?");
    if (c.dateFrom) sql += " AND D.DTENTRSAID >= ?";
    if (c.dateTo) sql += " AND D.DTENTRSAID <= ?";
    // Adds nothing for a missing list or one matched row by row; three codes give IN (?, ?, ?).
    auto in = [&sql](const char* column, const CodeFilter& f) {
        if (!f.codes || !f.bound) return;
        sql += std::string(" AND ") + column + " IN (";
        for (std::size_t i = 0; i < f.codes->size(); ++i) sql += i ? ", ?" : "?";
        sql += ")";
    };
    in("D.CDCLIENTE", clients);
    in("D.CDDEPTO", departments);
    sql += " ORDER BY ";
    // Each field must be a name from Columns, as ReadSortKeys ensures: the lookup's result is used
    // unchecked.
    for (const SortKey& k : order) sql += std::string(FindColumn(k.field)->sql) + (k.descending ? " DESC, " : ", ");
    // Closes the list after the last comma and breaks ties between rows equal in the client's
    // keys; without keys it is the whole order.
    sql += "D.CDFILIAL, D.NRORCA";
    return sql;
}

void Bind(Statement& s, const ReportCriteria& c, const BudgetRange& budget, const CodeFilter& clients,
          const CodeFilter& departments)
{
    // Parameters count from 1. With a process branch, a start date and two client codes, the
    // branch is 1, the process branch 2, the date 3 and the codes 4 and 5. Six single values and
    // two lists of 1000 make 2006 at most.
    int n = 0;
    s.BindText(++n, c.branch);
    for (const auto* v : {&c.processBranch, &budget.IndexFrom(), &budget.IndexTo(), &c.dateFrom, &c.dateTo})
        if (*v) s.BindText(++n, **v);
    for (const CodeFilter* f : {&clients, &departments})
        if (f->codes && f->bound)
            for (const std::string& code : *f->codes) s.BindText(++n, code);
}

[[noreturn]] void BadValue(const Column& c, std::string_view text)
{
    // The cut at 30 bytes may split a UTF-8 character, so the conversion has to bear incomplete
    // text.
    throw pf::Exception(pf::cp("Valor inválido no banco no campo ") + c.def.name + ": \"" +
                        pf::fromUtf8Lossy(text.substr(0, 30)) + "\".");
}

void AddValue(pf::PacketWriter& w, const Column& c, std::string_view text)
{
    switch (c.def.type) {
    case FieldType::String: w.AddText(text); return;
    case FieldType::Integer: {
        std::int64_t v = 0;
        auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
        // The number must take up the whole text: "12.5" parses as 12 but stops at the point, so
        // it is refused, not truncated. Empty or out-of-range text sets ec.
        if (ec != std::errc() || end != text.data() + text.size()) BadValue(c, text);
        w.AddInt(v);
        return;
    }
    case FieldType::Float: {
        double v = 0;
        // from_chars ignores the locale: "10.50" passes, while "10,50" stops at the comma and is
        // refused.
        auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
        if (ec != std::errc() || end != text.data() + text.size()) BadValue(c, text);
        w.AddFloat(v);
        return;
    }
    case FieldType::Date: {
        // Both databases give a date as yyyy-mm-dd.
        int y = 0, m = 0, d = 0;
        const char* p = text.data();
        const char* e = p + text.size();
        auto r1 = std::from_chars(p, e, y);
        // Each step goes on after a hyphen, or else carries the earlier result along. "2024-03-15"
        // gives 2024, 3 and 15 and ends at e.
        auto r2 = r1.ptr < e && *r1.ptr == '-' ? std::from_chars(r1.ptr + 1, e, m) : r1;
        auto r3 = r2.ptr < e && *r2.ptr == '-' ? std::from_chars(r2.ptr + 1, e, d) : r2;
        // Reaching the end is not enough: "2024" does so too, with month and day still 0, but
        // fails the length test.
        const auto days = r3.ptr == e && text.size() == 10 ? pf::EncodeDate(y, m, d) : std::nullopt;
        if (!days) BadValue(c, text);
        w.AddDate(*days);
        return;
    }
    }
}

}  // namespace

const std::vector<pf::FieldDef>& ReturnsReportFields()
{
    // Built once, on the first call, and kept until the program ends, so the reference stays
    // valid.
    static const std::vector<pf::FieldDef> fields = [] {
        std::vector<pf::FieldDef> out;
        for (const Column& c : Columns()) out.push_back(c.def);
        return out;
    }();
    return fields;
}

std::vector<SortKey> ReadSortKeys(const std::vector<Variant>& keys)
{
    std::vector<SortKey> out;
    for (std::size_t i = 0; i < keys.size(); ++i) {
        const Variant& k = keys[i];
        // Evaluated left to right, so the size is known to be 2 before either element is looked
        // at.
        const bool shaped = k.kind() == Variant::Kind::Array && k.asArray().size() == 2 &&
                            k.asArray()[0].kind() == Variant::Kind::Text &&
                            k.asArray()[1].kind() == Variant::Kind::Bool;
        if (!shaped)
            throw pf::Exception(pf::cp("A chave de ordenação nº ") + std::to_string(i + 1) +
                                pf::cp(" do relatório deve ser um par [campo, descendente]."));
        const std::string& field = k.asArray()[0].asText();
        if (!FindColumn(field))
            throw pf::Exception(pf::cp("O relatório de devoluções não tem o campo \"") + field.substr(0, 40) +
                                pf::cp("\" para ordenar; os campos são CDFILIAL, NMFILIAL, NRORCA, CDFILIPEDORC, "
                                       "DTENTRSAID, CDCLIENTE, NMCLIENTE, CDDEPTO, NMDEPTO, QTDEVOLVIDA e "
                                       "VRDEVOLVIDO."));
        // The client's sequence is kept, since the first key sorts first; an empty list leaves
        // just the query's own final order.
        out.push_back({field, k.asArray()[1].asBool()});
    }
    return out;
}

EncodedRows RunReturnsReport(Connection& db, const ReportCriteria& criteria, const std::vector<SortKey>& order,
                             const PieceSender* pieces)
{
    const BudgetRange budget(criteria.budgetFrom, criteria.budgetTo);
    const CodeFilter clients(criteria.clients);
    const CodeFilter departments(criteria.departments);
    auto statement = db.Prepare(Sql(criteria, budget, clients, departments, order, db.ByteCollation()));
    statement->Reset();
    Bind(*statement, criteria, budget, clients, departments);

    const auto& columns = Columns();
    pf::PacketWriter writer = pieces ? pf::PacketWriter::InPieces(ReturnsReportFields(), pf::wire::kPieceHeadroom)
                                     : pf::PacketWriter(ReturnsReportFields());
    // A piece's room at once, so that its buffer is not copied again as it fills.
    if (pieces) writer.Reserve(kPieceBytes + kPieceBytes / 8);
    PieceStream stream(pieces, writer);
    while (statement->Step()) {
        // Tested before anything is written, so a skipped row leaves no values in the packet. The
        // budget test is needed only where the SQL bounds are not exact.
        if (!clients.Passes(statement->Text(kClientColumn)) ||
            !departments.Passes(statement->Text(kDepartmentColumn)) ||
            (!budget.Exact() && !budget.Holds(statement->Text(kBudgetColumn))))
            continue;
        for (std::size_t c = 0; c < columns.size(); ++c) {
            std::string_view text;  // one call per value: asking for null and then text is two
            // A null still takes its place in the row, or the values after it would shift to the
            // wrong fields.
            if (statement->Read(static_cast<int>(c), text)) AddValue(writer, columns[c], text);
            else writer.AddNull();
        }
        // Comes after the row's last value and not for skipped rows, so the stream hears of
        // complete rows only.
        stream.RowDone();
    }
    statement->Reset();
    return stream.Finish();
}

}  // namespace appserver
