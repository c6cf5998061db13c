/*
 * Judges the whole text at once, never answering Intermediate.
 */
#include "forms/Cp1252Validator.h"

#include "core/Cp1252.h"

namespace pf {

QValidator::State Cp1252Validator::validate(QString& input, int&) const
{
    for (QChar ch : input)
        if (!isCp1252(ch.unicode())) return Invalid;
    // The result is not tested again, so convert_ must itself stay within Windows-1252.
    if (convert_) input = convert_(input);
    if (check_ && !check_(input)) return Invalid;
    return Acceptable;
}

}  // namespace pf
