#pragma once
#include "core/Api.h"

#include <string>

namespace pf {

// Shows text as an error message, then ends the running operation by the silent abort
// (pf::Abort), which pf::Dispatch drops without a word more. Never returns.
[[noreturn]] PF_API void MensErroAbort(const std::string& text);

// Shows text as an error message. With abort true it then does what MensErroAbort does and
// does not return; with false it returns once the user has seen it. The screens call it with
// the flag their checks name; the platform's own code says MensErroAbort where it aborts.
PF_API void MensErro(const std::string& text, bool abort);

}  // namespace pf
