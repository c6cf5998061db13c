#pragma once
#include "core/Api.h"
#include "components/Component.h"
#include "reportkit/Params.h"
#include "reportkit/ReportDefinition.h"

#include <functional>
#include <optional>
#include <string>

namespace pf {

// Raised before a report obtains its query parameters. The handler fills params; setting
// cancel to true ends the report action silently.
using TGetQueryParamsEvent = std::function<void(TParams& params, bool& cancel)>;

// The non-visual report component of a report screen: it holds the definition of the report
// the screen runs and gathers the values of its query parameters.
// Layout property: BeforeGetQueryParams (handler name). The report code is the screen's to set.
class PF_API TReportDesignerDialog : public TComponent {
public:
    using TComponent::TComponent;

    const std::string& ReportCode() const { return reportCode_; }
    void SetReportCode(const std::string& code) { reportCode_ = code; }

    // Throws pf::Exception when no definition has been set.
    const ReportDefinition& Definition() const;
    void SetDefinition(ReportDefinition definition);
    void ClearDefinition() { definition_.reset(); }

    TGetQueryParamsEvent BeforeGetQueryParams;

    // The parameters the definition declares, each null, after BeforeGetQueryParams has filled
    // them. Errors of the handler (a parameter it names and the list lacks) pass to the caller;
    // a handler that sets cancel ends the action by the silent abort.
    TParams GetQueryParams();

    void ReadProperty(std::string_view name, const QJsonValue& value, LayoutContext& ctx) override;

private:
    std::string reportCode_;
    std::optional<ReportDefinition> definition_;
};

}  // namespace pf
