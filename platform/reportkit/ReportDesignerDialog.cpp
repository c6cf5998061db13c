/*
 * Holds a report's definition for a screen and builds its query parameters. GetQueryParams takes a
 * fresh list from the definition, so a definition must have been set first, then lets the handler
 * fill the list or cancel.
 */
#include "reportkit/ReportDesignerDialog.h"

#include "core/Cp1252.h"
#include "core/Exceptions.h"
#include "components/Layout.h"

namespace pf {

PF_REGISTER_CLASS(TReportDesignerDialog)

const ReportDefinition& TReportDesignerDialog::Definition() const
{
    if (!definition_)
        throw Exception(cp("Nenhuma definição de relatório carregada para o relatório '") + reportCode_ + "'.");
    return *definition_;
}

void TReportDesignerDialog::SetDefinition(ReportDefinition definition)
{
    definition_ = std::move(definition);
}

TParams TReportDesignerDialog::GetQueryParams()
{
    TParams params = Definition().MakeParams();
    bool cancel = false;
    if (BeforeGetQueryParams) BeforeGetQueryParams(params, cancel);
    // Runs after the handler has returned, so values it filled in before cancelling are dropped.
    if (cancel) Abort();
    return params;
}

void TReportDesignerDialog::ReadProperty(std::string_view name, const QJsonValue& value, LayoutContext& ctx)
{
    if (name == "BeforeGetQueryParams") BeforeGetQueryParams = ctx.Handler<TGetQueryParamsEvent>(value);
    else TComponent::ReadProperty(name, value, ctx);
}

}  // namespace pf
