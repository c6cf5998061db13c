/*
 * Shows the error first and only then aborts, so either path shows it once.
 */
#include "utils/Errors.h"

#include "core/Exceptions.h"
#include "forms/Dialogs.h"

namespace pf {

void MensErroAbort(const std::string& text)
{
    ShowError(text);
    Abort();
}

void MensErro(const std::string& text, bool abort)
{
    if (abort) MensErroAbort(text);
    ShowError(text);
}

}  // namespace pf
