#pragma once
#include "core/Api.h"

#include <string>

namespace pf {

// Puts Qt's own texts (file and print dialogs, standard buttons, socket and TLS errors) in
// Brazilian Portuguese, whatever the desktop's language: every text of the screens is Portuguese.
// Call it once the application object exists and before the first window. Returns an empty
// string, or what failed in UTF-8 (the file looked for and the package that holds it); Qt then
// keeps its English texts and nothing else changes.
PF_API std::string LoadQtTranslations();

}  // namespace pf
