#pragma once
#include "core/Variant.h"
#include "midtier/TClientDataSet.h"
#include "utils/NetConnection.h"

#include <string>
#include <vector>

namespace Cli_dgx51200 {

// The one remote call of the screen: the method by name on the connection's server object,
// its reply through the shared reply check, the data packet into the dataset. A refused reply
// or a failed call ends the operation; the dataset then keeps what it held.
void RemoteCall(pf::TNetConnection& connection, const std::string& method, std::vector<pf::Arg> args,
                pf::TClientDataSet& target);

}  // namespace Cli_dgx51200
