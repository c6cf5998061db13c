#pragma once
#include "core/Api.h"

#include <string>

namespace pf {

// Shows text as an error message. With abort true it then ends the running operation by the
// silent abort (pf::Abort) and does not return; with false it returns once the user has seen it.
PF_API void MensErro(const std::string& text, bool abort);

}  // namespace pf
