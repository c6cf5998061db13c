#pragma once
#include "basescreen/ReportTarget.h"
#include "core/Api.h"
#include "forms/Bevel.h"
#include "forms/Events.h"
#include "forms/Form.h"
#include "forms/GroupBox.h"
#include "forms/Label.h"
#include "forms/Panel.h"
#include "reportkit/ReportDesignerDialog.h"
#include "utils/ButtonFlat.h"
#include "utils/Messages.h"

#include <string>


namespace pf {

// The base of the report criteria screens: a toolbar with the report buttons, the group that
// the derived screen fills with its criteria, the message table and the report component.
// A derived screen adds its own "inherited" layout after this one, registers handlers under
// the names below to take the events, and calls these methods from them to do the base's work.
class PF_API TfrmDadosGerRel : public TForm {
public:
    explicit TfrmDadosGerRel(TComponent* owner = nullptr);
    ~TfrmDadosGerRel() override;

    TLabel* lblCodTela = nullptr;
    TPanel* panMenu = nullptr;
    TLabel* lblCodRel = nullptr;
    // How the last report action ended, when a window does not show it: "Relatório impresso.",
    // or what the user cancelled ("Impressão cancelada.").
    TLabel* lblAviso = nullptr;
    TPanel* panBotoes = nullptr;
    TButtonFlat* sbtPreview = nullptr;
    TButtonFlat* sbtPrint = nullptr;
    TButtonFlat* sbtReportEdit = nullptr;
    TButtonFlat* sbtConfigImpr = nullptr;
    TButtonFlat* sbtSalvarComo = nullptr;
    TGroupBox* grbDadosRel = nullptr;
    TBevel* bvlSeparator = nullptr;
    TPanel* panRelat = nullptr;
    TMessages* msgPadrao = nullptr;
    TReportDesignerDialog* rpddPadrao = nullptr;

    // Finds the definition of the report named by lblCodRel in the report directory and enables
    // the report buttons; when it is missing, says so and lets the creation go on. Gives the
    // three report buttons their menu of layouts (ReportLayoutMenu.h) and the five their keys
    // (ReportShortcuts.h).
    void FormCreate(TComponent* sender);
    // A closed report screen is released; it is never kept hidden.
    void FormClose(TComponent* sender, TCloseAction& action);
    // The report actions: gather the query parameters through rpddPadrao, fetch the rows from
    // the application server and preview, print, or open the definition editor, with the layout
    // the user last chose in a button's menu. These and
    // sbtSalvarComoClick run as event handlers, inside pf::Dispatch: a failure they do not word
    // themselves (a setting, a definition that cannot be read, rows the definition does not fit,
    // a copy that cannot be written) goes on to it, which shows its message once and ends the
    // action; the screen is left as it was, ready for the next one.
    void sbtPreviewClick(TComponent* sender);
    void sbtPrintClick(TComponent* sender);
    void sbtReportEditClick(TComponent* sender);
    // Printer and page setup, remembered in the user's configuration.
    void sbtConfigImprClick(TComponent* sender);
    // Saves a copy of the report definition under a title the user gives; the report buttons
    // go on with the copy.
    void sbtSalvarComoClick(TComponent* sender);

    // The definition file found at creation, or the one the last action read; empty when none
    // was found.
    const std::string& ReportPath() const { return reportPath_; }
    // The printer that the setup chose, shared by every report screen of the session, is
    // printing/PrintDialog.h's SessionPrinter, reached through SessionPrinting.h.

    // Where the preview action puts the report instead of the preview window (ReportTarget.h);
    // nullptr, the default, shows the window. The target must outlive the actions it serves.
    void SetPreviewTarget(ReportPreviewTarget* target) { previewTarget_ = target; }
    // The derived screen's criteria as the keys of a criteria file; none unless it names them.
    void SetCriteriaFields(ReportCriteriaFields fields) { criteriaFields_ = std::move(fields); }
    const ReportCriteriaFields& CriteriaFields() const { return criteriaFields_; }

private:
    void registerHandlers();
    void publishComponents();
    void setReportButtonsEnabled(bool enabled);
    // Reads the definition anew, so that a definition edited meanwhile is the one used.
    void reloadDefinition();
    enum class ReportAction { Preview, Print, Edit };
    void runReportAction(ReportAction action);
    // The name of the saved copy in use as the batch run's --layout takes it (UTF-8); empty
    // for the report's definition.
    std::string layoutName() const;

    std::string reportPath_;
    ReportPreviewTarget* previewTarget_ = nullptr;
    ReportCriteriaFields criteriaFields_;
};

}  // namespace pf
