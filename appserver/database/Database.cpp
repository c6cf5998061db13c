#include "database/Database.h"

namespace appserver {

Transaction::~Transaction()
{
    if (done_) return;
    try {
        c_.Execute("ROLLBACK");
    } catch (const DbError&) {
        // The connection is gone; the server has rolled back on its own.
    }
}

void Transaction::Commit()
{
    c_.Execute("COMMIT");
    done_ = true;
}

}  // namespace appserver
