/*
 * Answers the calls of the returns screen by name. The list methods come from a table that ties a
 * name to its prepared statement and layout: Call checks the arguments and Run executes the entry.
 * The report goes to CallReport instead. Both ways start with Ready, which opens the connection
 * when none is held. List calls share a read snapshot whose start time is kept here, and the
 * report ends it first. A DbError while reading drops the connection with its statements, so that
 * the next call opens a new one.
 */
#include "module/RdmDevolucao.h"

#include "module/Replies.h"
#include "module/PacketEncoder.h"
#include "module/PacketLayouts.h"
#include "module/ReportService.h"
#include "core/Cp1252.h"

#include <new>
#include <string>

namespace appserver {

using pf::Variant;
using pf::wire::Response;

struct RdmDevolucao::Queries {
    std::unique_ptr<Statement> branch, branches, clients, departments;
};

// A method takes at most one text argument, the branch code, and answers from one query.
struct RdmDevolucao::Method {
    const char* name;
    int arguments;
    bool byReference;
    // A pointer to member rather than to a statement: the table is static, while the statements
    // are replaced whenever Ready reconnects.
    std::unique_ptr<Statement> Queries::*query;
    const std::vector<pf::FieldDef>& (*layout)();
    const char* what;  // what it reads, for a failure's message (UTF-8)
};

namespace {

// Keeps an unknown name from the client short in the message: 70 characters become the first 64
// and "...". In Windows-1252 a character is one byte, so the cut splits none.
std::string Shown(const std::string& cp1252)
{
    return cp1252.size() <= 64 ? cp1252 : cp1252.substr(0, 64) + "...";
}

}  // namespace

RdmDevolucao::RdmDevolucao(Opener open) : open_(std::move(open)) {}
// Defined here because destroying the unique_ptr to Queries needs its complete type, which the
// header does not have.
RdmDevolucao::~RdmDevolucao() = default;

void RdmDevolucao::Connect() { Ready(); }

// queries_ being set means that the connection is open and its statements are prepared. Both are
// built in locals and stored at the end, so a Prepare that throws leaves the members empty and the
// next call tries again from the start.
RdmDevolucao::Queries& RdmDevolucao::Ready()
{
    if (queries_) return *queries_;
    auto db = open_();
    auto q = std::make_unique<Queries>();
    q->branch = db->Prepare("SELECT CDFILIAL, NMFILIAL FROM FILIAL WHERE CDFILIAL = ?");
    q->branches = db->Prepare("SELECT CDFILIAL, NMFILIAL FROM FILIAL ORDER BY CDFILIAL");
    // Nothing is marked when a list is sent: the mark column goes out as "N".
    q->clients = db->Prepare(
        "SELECT 'N', NRINSJURCLIE, CDCLIENTE, NMCLIENTE, IDTPIJURCLIE FROM CLIENTE "
        "ORDER BY NMCLIENTE, CDCLIENTE");
    q->departments = db->Prepare(
        "SELECT 'N', CDDEPTO, NMDEPTO FROM DEPARTAMENTO WHERE CDFILIAL = ? ORDER BY CDDEPTO");
    db_ = std::move(db);
    queries_ = std::move(q);
    return *queries_;
}

Response RdmDevolucao::Call(const pf::wire::CallRequest& call, const PieceSender* pieces)
{
    static const Method kMethods[] = {
        {"getVd_Filial", 1, false, &Queries::branch, &layouts::Branch, "a filial"},
        {"getFiliPesq", 0, false, &Queries::branches, &layouts::Branch, "as filiais"},
        {"GetCliePesq", 0, false, &Queries::clients, &layouts::Clients, "os clientes"},
        {"GetDepPesq", 1, true, &Queries::departments, &layouts::Departments, "os departamentos"},
    };
    if (call.method == kReportMethod) {
        try {
            Ready();
            // A report reads many rows for long: it takes a snapshot of its own, fresh, and
            // holds it no longer than its query.
            EndSharedRead();
            return CallReport(*db_, call, pieces);
        } catch (const DbError& e) {
            Drop();
            return MethodRefusal(pf::cp("Falha ao ler as devoluções no banco de dados: ") +
                                 pf::fromUtf8Lossy(e.what()));
        } catch (const std::bad_alloc&) {
            throw;  // the connection's own handler closes it; the server goes on
        } catch (const std::exception& e) {
            return MethodRefusal(pf::cp("Falha interna do servidor ao ler as devoluções: ") +
                                 pf::fromUtf8Lossy(e.what()));
        }
    }
    for (const Method& m : kMethods) {
        if (call.method != m.name) continue;
        // Number and kind are checked before Run, which takes args[0] as text without looking:
        // GetDepPesq with no argument ends here with a message.
        if (static_cast<int>(call.args.size()) != m.arguments)
            return ProtocolFailure(pf::cp("O método ") + m.name + pf::cp(" espera ") +
                                   (m.arguments ? pf::cp("1 argumento (texto)") : pf::cp("nenhum argumento")) +
                                   pf::cp(" e recebeu ") + std::to_string(call.args.size()) + ".");
        for (const Variant& a : call.args)
            if (a.kind() != Variant::Kind::Text)
                return ProtocolFailure(pf::cp("O argumento de ") + m.name + pf::cp(" deve ser texto e veio como ") +
                                       pf::cp(pf::KindName(a.kind())) + ".");
        return Run(m, call, pieces);
    }
    return ProtocolFailure(pf::cp("Método desconhecido \"") + Shown(call.method) + pf::cp("\" em ") + kServerName +
                           pf::cp("; os métodos são getVd_Filial, getFiliPesq, GetCliePesq, GetDepPesq e GetRelDevolucao."));
}

// The statements go before the connection that prepared them. The flag is cleared too, or
// SharedReadEnds would still report a time for a snapshot that went with the connection.
void RdmDevolucao::Drop()
{
    // A broken connection is of no further use; the next call opens it anew.
    queries_.reset();
    db_.reset();
    sharedRead_ = false;
}

void RdmDevolucao::EndSharedRead()
{
    if (!sharedRead_) return;
    sharedRead_ = false;
    try {
        if (db_) db_->EndSharedRead();
    } catch (const DbError&) {
        Drop();
    }
}

std::optional<std::chrono::steady_clock::time_point> RdmDevolucao::SharedReadEnds() const
{
    if (!sharedRead_) return std::nullopt;
    return sharedReadSince_ + kSharedReadAge;
}

Response RdmDevolucao::Run(const Method& m, const pf::wire::CallRequest& call, const PieceSender* pieces)
{
    try {
        Statement& query = *(Ready().*m.query);
        const auto now = std::chrono::steady_clock::now();
        if (sharedRead_ && now - sharedReadSince_ > kSharedReadAge) EndSharedRead();
        db_->BeginSharedRead();
        // The time is set only when a snapshot starts and is not moved on by later calls: with
        // calls at 0, 1 and 2 ms the age still counts from 0, so steady traffic does not extend
        // it.
        if (!sharedRead_) {
            sharedRead_ = true;
            sharedReadSince_ = now;
        }
        // An earlier call that ended in an exception skipped the Reset after the rows, so the
        // statement may still be part way through them.
        query.Reset();
        // The code is only ever a bound value, whatever characters it holds.
        if (m.arguments) query.BindText(1, pf::toUtf8(call.args[0].asText()));
        EncodedRows rows = EncodeRows(query, m.layout(), pieces);
        query.Reset();
        Response r = rows.piecesRows ? MethodPiecesEnd(*rows.piecesRows) : MethodPacket(pf::Blob{std::move(rows.packet)});
        // GetDepPesq takes its argument by reference, so the client gets it back, unchanged, with
        // the result.
        if (m.byReference) r.byRef = call.args;
        return r;
    } catch (const ReplyTooLarge&) {
        // The size limit says nothing about the database, so unlike after a DbError the connection
        // and its statements are kept.
        return ProtocolFailure(OverFrameLimit(pieces->maxBytes));
    } catch (const DbError& e) {
        Drop();
        return MethodRefusal(pf::cp("Falha ao ler ") + pf::cp(m.what) + pf::cp(" no banco de dados: ") +
                             pf::fromUtf8Lossy(e.what()));
    } catch (const pf::Exception& e) {
        return MethodRefusal(pf::cp("Dados inválidos no banco ao ler ") + pf::cp(m.what) + ": " + e.message());
    } catch (const std::bad_alloc&) {
        throw;  // the connection's own handler closes it; the server goes on
    } catch (const std::exception& e) {
        return MethodRefusal(pf::cp("Falha interna do servidor ao ler ") + pf::cp(m.what) + ": " +
                             pf::fromUtf8Lossy(e.what()));
    }
}

}  // namespace appserver
