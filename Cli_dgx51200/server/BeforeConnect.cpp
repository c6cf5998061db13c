#include "TfrmDevGerRel.h"

#include "utils/ClientSettings.h"

namespace Cli_dgx51200 {

// Host and port are read anew before every opening of the connection.
void TfrmDevGerRel::netDevGerRelBeforeConnect(pf::TComponent*)
{
    netDevGerRel->SetHost(pf::WebURL());
    netDevGerRel->SetPort(pf::WebPort());
}

}  // namespace Cli_dgx51200
