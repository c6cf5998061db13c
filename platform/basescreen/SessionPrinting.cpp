/*
 * Gets the printing object from its library once; after a throw, the next call tries again.
 */
#include "basescreen/SessionPrinting.h"

#include "core/Cp1252.h"
#include "core/OnDemandLibrary.h"

namespace pf {

SessionPrinting& Printing()
{
    static SessionPrinting& printing = *reinterpret_cast<SessionPrintingEntry>(
        OnDemandEntry(kPrintingLibraryFile, kPrintingLibraryEntry, cp("a impressão dos relatórios")))();
    return printing;
}

}  // namespace pf
