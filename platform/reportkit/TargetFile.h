#pragma once
#include "core/Api.h"

#include <string>

namespace pf {

// A file made under a temporary name in its target's folder, so that the target is only ever
// replaced whole, in one rename: Keep renames it over the target; a file not kept is removed
// when this goes. failure begins every message ("Não foi possível gravar a planilha em "), which
// goes on with the target's name and why, and ends with advice when given.
class PF_API TargetFile {
public:
    // Creates the temporary file (empty). target is Windows-1252, as every text. Throws
    // pf::Exception when the folder does not take it.
    TargetFile(std::string target, std::string failure, std::string advice = {});
    ~TargetFile();
    TargetFile(const TargetFile&) = delete;
    TargetFile& operator=(const TargetFile&) = delete;

    // The temporary file's name, as the file system spells it.
    const std::string& Path() const { return temp_; }
    const std::string& Target() const { return target_; }
    // Throws pf::Exception when the rename fails; the temporary file is then still removed.
    void Keep();
    // Throws pf::Exception with failure, the target and why.
    [[noreturn]] void Fail(const std::string& why) const;

private:
    std::string target_, failure_, advice_, temp_;
    bool kept_ = false;
};

}  // namespace pf
