#pragma once
#include "core/Api.h"

#include <QDate>

#include <optional>
#include <string>
#include <vector>

// The words a criteria file or the batch run's date options take in place of a fixed date, so
// that a schedule asks for "last month" rather than for one month for ever. Each is evaluated
// on the day of the run.
namespace pf {

// The words, for help texts and messages: "hoje", "ontem", "hoje-N", "inicio-do-mes", ...
PF_API std::vector<std::string> RelativeDateWords();
// The day a word gives when the run is on today; nullopt when the text is not one of them.
// "hoje-N" takes N from 0 to 36500.
PF_API std::optional<QDate> EvaluateRelativeDate(const std::string& word, const QDate& today);
// The words that give date when the run is on today, in the order RelativeDateWords lists them
// ("hoje-N" as the N it needs, up to a year back).
PF_API std::vector<std::string> RelativeWordsFor(const QDate& date, const QDate& today);
// The day of the run: the system's date, or, for tests only, DGX_TODAY=yyyy-mm-dd. A DGX_TODAY
// that is not such a date throws pf::Exception naming it.
PF_API QDate RunDate();

}  // namespace pf
