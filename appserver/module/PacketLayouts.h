#pragma once
#include "core/DataPacket.h"

#include <vector>

// The field layouts of the four replies, exactly as the screen's datasets declare them:
// names, order, and text fields of these sizes.
namespace appserver::layouts {

const std::vector<pf::FieldDef>& Branch();      // getVd_Filial and getFiliPesq
const std::vector<pf::FieldDef>& Clients();     // GetCliePesq
const std::vector<pf::FieldDef>& Departments(); // GetDepPesq

}  // namespace appserver::layouts
