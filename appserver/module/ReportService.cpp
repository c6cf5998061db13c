#include "module/ReportService.h"

#include "module/Replies.h"
#include "module/ReportCriteria.h"
#include "module/ReportNames.h"
#include "module/ReportQuery.h"
#include "core/Cp1252.h"
#include "core/Exceptions.h"

#include <optional>

namespace appserver {

using pf::Variant;
using pf::wire::Response;

namespace {

// The fourth argument lists the parts of the reply the client reads besides the rows; a part
// this server does not know is left out, so a newer client can ask an older server.
bool AsksFor(const Variant& parts, const char* part)
{
    for (const Variant& p : parts.asArray())
        if (p.kind() == Variant::Kind::Text && p.asText() == part) return true;
    return false;
}

}  // namespace

Response CallReport(Connection& db, const pf::wire::CallRequest& call, const PieceSender* pieces)
{
    const auto& a = call.args;
    const bool shaped = (a.size() == 3 || a.size() == 4) && a[0].kind() == Variant::Kind::Text &&
                        a[1].kind() == Variant::Kind::Array && a[2].kind() == Variant::Kind::Array &&
                        (a.size() == 3 || a[3].kind() == Variant::Kind::Array);
    if (!shaped)
        return ProtocolFailure(pf::cp(std::string("O método ") + kReportMethod +
                                      " espera 3 argumentos: o código do relatório (texto), os parâmetros "
                                      "([nome, valor], ...) e a ordem ([campo, descendente], ...); e, se quiser, "
                                      "um quarto: as partes da resposta além das linhas ([\"" +
                                      kNamesPart + "\"])."));
    if (a[0].asText() != kReturnsReportCode)
        return MethodRefusal(pf::cp("O servidor não tem os dados do relatório \"") + a[0].asText().substr(0, 40) +
                             pf::cp("\"; este método atende o relatório DGX512."));
    try {
        const ReportCriteria criteria = ReadReportCriteria(a[1].asArray());
        const std::vector<SortKey> order = ReadSortKeys(a[2].asArray());
        const bool named = a.size() == 4 && AsksFor(a[3], kNamesPart);
        // A client of protocol 2 cannot take the names after pieces: it gets such a reply whole.
        if (named && pieces && !pieces->valuesAfter) pieces = nullptr;
        EncodedRows rows = RunReturnsReport(db, criteria, order, pieces);
        // The names are read once the rows have gone, so that none of the rows waits for them.
        std::optional<pf::Blob> names;
        if (named) names = pf::Blob{CriteriaNamesPacket(db, criteria)};
        if (rows.piecesRows) return MethodPiecesEnd(*rows.piecesRows, std::move(names));
        pf::Blob packet{std::move(rows.packet)};
        if (names) return MethodPackets(std::move(packet), std::move(*names));
        return MethodPacket(std::move(packet));
    } catch (const ReplyTooLarge&) {
        return ProtocolFailure(OverFrameLimit(pieces->maxBytes));
    } catch (const pf::Exception& e) {
        return MethodRefusal(e.message());
    }
}

}  // namespace appserver
