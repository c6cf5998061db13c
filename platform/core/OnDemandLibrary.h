#pragma once
#include "core/Api.h"

#include <string>

// Libraries of the platform that only some uses need (encryption, spreadsheets) are loaded the
// first time one of those uses comes, not at the start: a screen that shows itself and talks to
// a loopback server then maps, relocates and initialises none of them or what they stand on.
namespace pf {

// The address of entry in the platform library named file (e.g. "libpf_tlslink.so"), found in
// the folder of the platform's own libraries and loaded on the first request; it stays loaded
// for the life of the process. use says, for the message, what needs it. Throws pf::Exception
// naming the file, why it could not be loaded and what to do.
PF_API void* OnDemandEntry(const char* file, const char* entry, const std::string& use);

}  // namespace pf
