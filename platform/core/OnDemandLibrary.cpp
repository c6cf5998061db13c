#include "core/OnDemandLibrary.h"

#include "core/Cp1252.h"
#include "core/Exceptions.h"

#include <dlfcn.h>

#include <map>
#include <mutex>

namespace pf {
namespace {

// The folder this library was loaded from, where the build and the install put every platform
// library: the search path of whoever loads us says nothing about where we are.
std::string ownFolder()
{
    Dl_info info{};
    if (dladdr(reinterpret_cast<void*>(&OnDemandEntry), &info) == 0 || !info.dli_fname) return {};
    const std::string self = info.dli_fname;
    const std::size_t slash = self.rfind('/');
    return slash == std::string::npos ? std::string() : self.substr(0, slash + 1);
}

std::string lastError()
{
    const char* why = dlerror();
    return why ? std::string(why) : std::string("motivo desconhecido");
}

}  // namespace

void* OnDemandEntry(const char* file, const char* entry, const std::string& use)
{
    static std::mutex mutex;
    static std::map<std::string, void*> loaded;
    static const std::string folder = ownFolder();
    const std::lock_guard lock(mutex);
    void*& handle = loaded[file];
    const std::string path = folder + file;
    if (!handle) {
        // Never closed: objects made by it may live as long as the process.
        handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
        if (!handle)
            throw Exception(cp("Não foi possível carregar ") + fromUtf8Lossy(path) + cp(", necessário para ") + use +
                            " (" + fromUtf8Lossy(lastError()) +
                            cp("). Reinstale o pacote do cliente (dgx51200-client)."));
    }
    dlerror();
    void* address = dlsym(handle, entry);
    if (!address)
        throw Exception(fromUtf8Lossy(path) + cp(" não tem a entrada ") + entry + cp(", necessária para ") + use + " (" +
                        fromUtf8Lossy(lastError()) +
                        cp("): é de outra versão. Reinstale o pacote do cliente (dgx51200-client)."));
    return address;
}

}  // namespace pf
