/*
 * Builds a report's inputs: parameters made from its definition and then filled in, the page
 * layout, and a header describing those parameters and rows.
 */
#include "ReportSetup.h"

#include "basescreen/ReportCriteriaText.h"

#include <QPageSize>

namespace bench {

pf::TParams ReportParams(const pf::ReportDefinition& definition)
{
    pf::TParams params = definition.MakeParams();
    // Set as text, so the branch code keeps its leading zeros.
    for (const char* name : {"P_CDFILIAL", "P_CDFILIPEDORC"}) params.ParamByName(name).SetAsString("0001");
    for (const char* name : {"P_TNRORCAEVENTO", "P_TDTENTRSAID", "P_TCDCLIENTE", "P_TCDDEPTO"})
        params.ParamByName(name).SetAsString("T");
    for (const char* name : {"P_INIORCA", "P_FINORCA", "P_CDCLIENTE", "P_CDDEPTO"}) params.ParamByName(name).SetAsString("");
    return params;
}

QPageLayout ReportPage()
{
    // Portrait A4 is 210 by 297 mm, so these margins leave 190 by 277 mm.
    return QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF(10, 10, 10, 10), QPageLayout::Millimeter);
}

pf::ReportHeader ReportHeaderOf(const pf::ReportDefinition& definition, const pf::TParams& params, const pf::DataPacket& rows,
                                const pf::CriteriaNames& names)
{
    pf::ReportHeader header;
    header.title = definition.title;
    // A literal, unlike the report's code: passing another definition leaves it unchanged.
    header.screenCode = "DGX51200";
    header.reportCode = definition.code;
    // Constant, so the header does not vary with the time of the run.
    header.issued = "01/01/2025 10:00";
    header.criteria = pf::DescribeCriteria(definition, params, rows, names);
    header.rowOne = definition.rowOne;
    header.rowMany = definition.rowMany;
    return header;
}

}  // namespace bench
