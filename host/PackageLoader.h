#pragma once
#include "core/Variant.h"

#include <string>
#include <vector>

namespace dgx::host {

using IniProcFn = void (*)(const pf::Variant&);

// A loaded package and its entry. Unloading happens in the destructor, after the caller has
// destroyed every screen the package made.
class PackageLoader {
public:
    // Tries the paths in order; throws std::runtime_error (UTF-8) naming every path tried and
    // the loader's reason when none loads or the package lacks IniProc.
    explicit PackageLoader(const std::vector<std::string>& candidates);
    ~PackageLoader();
    PackageLoader(const PackageLoader&) = delete;
    PackageLoader& operator=(const PackageLoader&) = delete;

    IniProcFn IniProc() const { return iniProc_; }
    const std::string& Path() const { return path_; }

private:
    void* handle_ = nullptr;
    IniProcFn iniProc_ = nullptr;
    std::string path_;
};

// Where the package is looked for: the DGX_PACKAGE variable, then next to the host's own
// libraries in the build tree and in the installed tree.
std::vector<std::string> DefaultPackagePaths(const std::string& executableDir);

}  // namespace dgx::host
