#include "utils/Errors.h"

#include "core/Exceptions.h"
#include "forms/Dialogs.h"

namespace pf {

void MensErro(const std::string& text, bool abort)
{
    ShowError(text);
    if (abort) Abort();
}

}  // namespace pf
