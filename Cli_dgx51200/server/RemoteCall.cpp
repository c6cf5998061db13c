/*
 * Performs call, reply check and load in one nested expression, so SetData runs only once the
 * reply has passed.
 */
#include "server/RemoteCall.h"

#include "utils/ServerReply.h"

namespace Cli_dgx51200 {

void RemoteCall(pf::TNetConnection& connection, const std::string& method, std::vector<pf::Arg> args,
                pf::TClientDataSet& target)
{
    target.SetData(pf::CheckResultServ(connection.AppServer().Call(method, std::move(args)), true, 0));
}

}  // namespace Cli_dgx51200
