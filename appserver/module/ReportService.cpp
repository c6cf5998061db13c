#include "module/ReportService.h"

#include "module/Replies.h"
#include "module/ReportCriteria.h"
#include "module/ReportQuery.h"
#include "core/Cp1252.h"
#include "core/Exceptions.h"

namespace appserver {

using pf::Variant;
using pf::wire::Response;

Response CallReport(Connection& db, const pf::wire::CallRequest& call)
{
    const auto& a = call.args;
    if (a.size() != 3 || a[0].kind() != Variant::Kind::Text || a[1].kind() != Variant::Kind::Array ||
        a[2].kind() != Variant::Kind::Array)
        return ProtocolFailure(pf::cp(std::string("O método ") + kReportMethod +
                                      " espera 3 argumentos: o código do relatório (texto), os parâmetros "
                                      "([nome, valor], ...) e a ordem ([campo, descendente], ...)."));
    if (a[0].asText() != kReturnsReportCode)
        return MethodRefusal(pf::cp("O servidor não tem os dados do relatório \"") + a[0].asText().substr(0, 40) +
                             pf::cp("\"; este método atende o relatório DGX512."));
    try {
        const ReportCriteria criteria = ReadReportCriteria(a[1].asArray());
        const std::vector<SortKey> order = ReadSortKeys(a[2].asArray());
        return MethodPacket(pf::Blob{RunReturnsReport(db, criteria, order)});
    } catch (const pf::Exception& e) {
        return MethodRefusal(e.message());
    }
}

}  // namespace appserver
