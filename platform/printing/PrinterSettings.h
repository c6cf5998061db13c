#pragma once
#include "core/Api.h"

class QPrinter;

namespace pf {

// The printer and page setup chosen with "Configurar impressora", kept in the user's
// configuration (dgx51200/printer.ini) so that every later session prints the same way.
PF_API void RestorePrinterSettings(QPrinter& printer);
PF_API void RememberPrinterSettings(const QPrinter& printer);

}  // namespace pf
