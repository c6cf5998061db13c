#pragma once
#include "core/Api.h"

#include <functional>
#include <string>
#include <vector>

namespace pf {

class ReportDocument;
class ReportProgress;

// Where a report screen's preview action puts the report when no one is there to look at it
// (a batch run): set on the screen, the action gathers the parameters, fetches the rows and
// lays out the report exactly as for the preview, and hands the report to the target where it
// would open the preview window.
class PF_API ReportPreviewTarget {
public:
    virtual ~ReportPreviewTarget() = default;
    // The action is past the screen's own checks and starts on the report: a failure from here
    // on is the report definition's, the server's or the output's, no longer a criterion's.
    virtual void Starting() {}
    // The layout to run: a copy's path, or empty for the report's definition. The user's last
    // choice in the buttons' menu is not consulted, so that a scheduled run does not change with it.
    virtual std::string LayoutPath() const { return {}; }
    // Takes the report in place of the preview window. A failure throws pf::Exception.
    virtual void Take(ReportDocument& document, ReportProgress& progress) = 0;
};

// How a report screen's criteria read as the keys of a criteria file (the batch run's
// --criteria, "Salvar critérios..." of the preview). The screen that derives from the base
// screen names its fields; the base screen knows nothing of what they mean.
struct ReportCriterionField {
    enum class Kind { Text, Date, CodeList };
    std::string key;           // the file's key and the batch run's option: "branch"
    std::string label;         // as the screen names it, Windows-1252: "Data da Expedição de"
    Kind kind = Kind::Text;
    std::string control;       // Text, Date: the edit; CodeList: the radio that chooses a list
    std::string allControl;    // CodeList: the radio that chooses every code
    std::string searchButton;  // CodeList: the button that opens the list to pick from
    std::function<std::string()> codeList;  // CodeList: the code list in force (core/CodeList.h)
};
using ReportCriteriaFields = std::vector<ReportCriterionField>;

}  // namespace pf
