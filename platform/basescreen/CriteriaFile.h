#pragma once
#include "basescreen/ReportTarget.h"
#include "core/Api.h"

#include <functional>
#include <string>
#include <utility>
#include <vector>

class QWidget;

namespace pf {

class TForm;

// A criterion as a criteria file holds it: key and value, UTF-8.
using CriteriaEntry = std::pair<std::string, std::string>;

// The criteria of form as its fields stand, in the order of fields: texts and dates as the
// fields show them, a code list as its codes separated by commas; a field left empty and a code
// list with its "all" radio chosen are left out, as the batch run then leaves them as the screen
// starts them.
PF_API std::vector<CriteriaEntry> ReadCriteria(const TForm& form, const ReportCriteriaFields& fields);

// The file's text: a comment naming the report, then the [criteria] group with each value
// quoted, so that commas, semicolons and blanks come back as they went.
PF_API std::string CriteriaFileText(const std::string& reportCode, const std::vector<CriteriaEntry>& entries);

// The choice of how each date goes into the file: the fixed date first, then the relative
// words that give the same day today. chosen indexes options.
struct CriteriaDateChoice {
    std::string key;
    std::string label;  // Windows-1252
    std::vector<std::string> options;
    int chosen = 0;
};
// For tests: answers the dialog of the dates instead of a user; false gives up.
using CriteriaDatesHook = std::function<bool(std::vector<CriteriaDateChoice>& choices)>;
PF_API CriteriaDatesHook SetCriteriaDatesHook(CriteriaDatesHook hook);

// "Salvar critérios..." of the preview: asks how to write each date and where to save, writes
// the file whole or not at all, and shows the command line that runs the report from it.
// layoutName: the saved copy in use ("" for the report's definition), for --layout. Returns the
// line the preview tells, or empty when the user gave up. Throws pf::Exception naming the file
// that could not be written.
PF_API std::string SaveCriteriaFile(QWidget* parent, const TForm& form, const ReportCriteriaFields& fields,
                                    const std::string& reportCode, const std::string& layoutName);

}  // namespace pf
