#pragma once
#include "core/Api.h"
#include "core/Variant.h"

namespace pf {

// Checks the reply of a remote method. A reply is an array of two: [true, data packet bytes]
// when the server accepted the call, [false, message text] when it refused it.
// Accepted: returns the data packet (a Bytes variant).
// Refused, or of any other shape: the message (the server's, or one saying the reply is not
// understood) is shown as an error; with raise true the operation then ends by the silent
// abort, with false an empty variant is returned.
// number is kept for the callers' sake and changes nothing.
PF_API Variant CheckResultServ(const Variant& reply, bool raise, int number);
// The same for a reply no longer needed: its packet is moved out, not copied (a list's packet
// can be megabytes).
PF_API Variant CheckResultServ(Variant&& reply, bool raise, int number);

}  // namespace pf
