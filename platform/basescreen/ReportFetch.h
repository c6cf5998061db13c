#pragma once
#include "core/Api.h"
#include "basescreen/ReportCriteriaText.h"
#include "core/DataPacket.h"
#include "reportkit/Params.h"
#include "reportkit/ReportDefinition.h"

namespace pf {

class ReportProgress;

// Asks the application server for the report's rows: a connection of its own, for this call
// only, to the server object the definition names (host and port from WebURL and WebPort),
// sending the report code, the parameters as [name, value] pairs and the row order. Given
// names, it also asks for the names of the criteria's codes and puts them there (none from a
// server that gives none). The call runs on a thread of its own while the progress window waits
// for it and keeps answering; its Cancel interrupts the call at once (the connection's socket is
// shut down) and ends the operation with ReportCancelled. A server that cannot be reached, a
// refusal or a broken packet is told to the user and ends the operation by the silent abort.
PF_API DataPacket FetchReportRows(const ReportDefinition& definition, const TParams& params, ReportProgress& progress,
                                  CriteriaNames* names = nullptr);

}  // namespace pf
