#pragma once
#include "core/Api.h"

#include <QString>

#include <string>

namespace pf {

// Where a save dialog of a report starts: the folder the user last saved an export in
// (remembered per user in ~/.config/dgx51200/export.ini), or the user's documents folder, with
// the name "<report code>_<yyyy-mm-dd>.<suffix>" of today.
PF_API QString SuggestedExportPath(const std::string& reportCode, const std::string& suffix);
// Remembers the folder of a file the user chose to save an export to.
PF_API void RememberExportFolder(const QString& path);

}  // namespace pf
