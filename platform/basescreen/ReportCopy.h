#pragma once
#include "core/Api.h"

#include <string>
#include <vector>

namespace pf {

// Writes a copy of the report definition at sourcePath into destDir with its title replaced by
// title, and returns the copy's path. The file name is made of the report code and the title's
// letters and digits only (never a path taken from the title), "<code>_<letters>.json"; an
// existing file is never overwritten: a number is added instead. Throws pf::Exception naming
// the file that failed.
PF_API std::string SaveReportCopy(const std::string& sourcePath, const std::string& title,
                                  const std::string& destDir);

// Whether fileName (a name, not a path) is one SaveReportCopy gives a copy of report code.
PF_API bool IsReportCopyName(const std::string& fileName, const std::string& code);
// The files of dir named as copies of report code, by name; none when dir does not exist.
// A report whose code begins with this one's and "_" has its own definition matched too: the
// reader of each file tells them apart by the code the file holds.
PF_API std::vector<std::string> ReportCopyFiles(const std::string& dir, const std::string& code);

}  // namespace pf
