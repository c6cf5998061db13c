/*
 * Steps a bound statement to its end, feeding each row's columns to a packet writer in field
 * order, NULLs marked apart from text.
 */
#include "PacketEncoder.h"

namespace appserver {

std::string EncodeRows(Statement& statement, const std::vector<pf::FieldDef>& fields)
{
    pf::PacketWriter writer(fields);
    const int columns = static_cast<int>(fields.size());
    while (statement.Step()) {
        for (int c = 0; c < columns; ++c) {
            if (statement.IsNull(c)) writer.AddNull();
            else writer.AddText(statement.Text(c));
        }
    }
    return writer.Finish();
}

}  // namespace appserver
