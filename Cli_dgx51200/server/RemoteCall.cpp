#include "server/RemoteCall.h"

#include "utils/ServerReply.h"

namespace Cli_dgx51200 {

void RemoteCall(pf::TNetConnection& connection, const std::string& method, std::vector<pf::Arg> args,
                pf::TClientDataSet& target)
{
    const pf::Variant reply = connection.AppServer().Call(method, std::move(args));
    target.SetData(pf::CheckResultServ(reply, true, 0));
}

}  // namespace Cli_dgx51200
