/*
 * Opens the first library in a candidate list that loads and looks up its entry function, so a
 * loader that was constructed holds both an open handle and a callable entry. The entry pointer is
 * valid only while the loader lives, because destruction closes the handle.
 */
#include "PackageLoader.h"

#include <cstdlib>
#include <dlfcn.h>
#include <stdexcept>

namespace dgx::host {

PackageLoader::PackageLoader(const std::vector<std::string>& candidates)
{
    std::string tried;
    for (const std::string& path : candidates) {
        // RTLD_NOW resolves undefined symbols during the load, so a package with a missing
        // dependency fails here, where the next path can still be tried, and not at a later call.
        handle_ = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
        if (handle_) {
            path_ = path;
            break;
        }
        tried += "\n  " + path + ": " + dlerror();
    }
    if (!handle_) throw std::runtime_error("Não foi possível carregar o pacote Pkg_DGX51200. Tentativas:" + tried +
                                           "\nInforme o caminho com --package ou DGX_PACKAGE.");
    iniProc_ = reinterpret_cast<IniProcFn>(dlsym(handle_, "IniProc"));
    if (!iniProc_) {
        // The destructor does not run for an object whose constructor throws, so the handle has to
        // be closed here.
        dlclose(handle_);
        throw std::runtime_error("O pacote " + path_ + " não exporta IniProc.");
    }
}

PackageLoader::~PackageLoader()
{
    if (handle_) dlclose(handle_);
}

std::vector<std::string> DefaultPackagePaths(const std::string& exeDir)
{
    std::vector<std::string> paths;
    if (const char* env = std::getenv("DGX_PACKAGE"); env && *env) paths.emplace_back(env);
    paths.push_back(exeDir + "/../lib/libPkg_DGX51200.so");
    paths.push_back(exeDir + "/../" DGX_INSTALL_PKGLIBDIR "/libPkg_DGX51200.so");
    return paths;
}

}  // namespace dgx::host
