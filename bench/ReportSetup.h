#pragma once
#include "basescreen/ReportCriteriaText.h"
#include "core/DataPacket.h"
#include "reportkit/Params.h"
#include "reportkit/ReportDefinition.h"
#include "reportkit/ReportPainter.h"

#include <QPageLayout>

// The report the report benchmarks ask for: DGX512 for branch 0001 (ordered from there too),
// every other criterion lifted, on an A4 page with margins of 10 mm.
namespace bench {

pf::TParams ReportParams(const pf::ReportDefinition& definition);
QPageLayout ReportPage();
// The pages' header as the base screen makes it, with the criteria's names the server gave, its
// issue time fixed.
pf::ReportHeader ReportHeaderOf(const pf::ReportDefinition& definition, const pf::TParams& params,
                                const pf::DataPacket& rows, const pf::CriteriaNames& names);

}  // namespace bench
