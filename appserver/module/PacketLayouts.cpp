/*
 * Holds the column layouts that the list queries in RdmDevolucao.cpp are encoded with. Rows are
 * matched to fields by position, so each list must keep the order and number of columns of its
 * SELECT; each vector is built once, at first use, and handed out by reference.
 */
#include "module/PacketLayouts.h"

namespace appserver::layouts {
namespace {
pf::FieldDef Text(const char* name, int size) { return {name, pf::FieldType::String, size}; }
}  // namespace

const std::vector<pf::FieldDef>& Branch()
{
    static const std::vector<pf::FieldDef> fields = {Text("CDFILIAL", 4), Text("NMFILIAL", 30)};
    return fields;
}

const std::vector<pf::FieldDef>& Clients()
{
    static const std::vector<pf::FieldDef> fields = {
        Text("IDMARCADO", 1), Text("NRINSJURCLIE", 20), Text("CDCLIENTE", 21),
        Text("NMCLIENTE", 50), Text("IDTPIJURCLIE", 1)};
    return fields;
}

const std::vector<pf::FieldDef>& Departments()
{
    static const std::vector<pf::FieldDef> fields = {Text("IDMARCADO", 1), Text("CDDEPTO", 3),
                                                     Text("NMDEPTO", 30)};
    return fields;
}

}  // namespace appserver::layouts
