#pragma once
#include "core/Api.h"

#include <string>

namespace pf {

// Writes a copy of the report definition at sourcePath into destDir with its title replaced by
// title, and returns the copy's path. The file name is made of the report code and the title's
// letters and digits only (never a path taken from the title); an existing file is never
// overwritten: a number is added instead. Throws pf::Exception naming the file that failed.
PF_API std::string SaveReportCopy(const std::string& sourcePath, const std::string& title,
                                  const std::string& destDir);

}  // namespace pf
