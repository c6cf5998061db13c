/*
 * Collects the branch, the budget-number and shipping-date ranges and the client and department
 * choices for a report, and lets the report buttons act only on checked criteria. Exit handlers
 * fit or check single fields as the user leaves them; the Vd_* checks judge the whole set when
 * preview, print or edit is clicked, and then the base screen takes over. The query-parameter
 * handler reads the controls anew for the report. Chosen codes are kept in the unit's stClie and
 * stDep, outside the class. Remote calls need netDevGerRel, which FormCreate opens and FormClose
 * closes.
 */
#pragma once
#include "Cli_dgx51200.h"

#include "basescreen/TfrmDadosGerRel.h"
#include "forms/Edit.h"
#include "forms/Events.h"
#include "forms/GroupBox.h"
#include "forms/Label.h"
#include "forms/MaskEdit.h"
#include "forms/RadioButton.h"
#include "midtier/TClientDataSet.h"
#include "midtier/TDataSource.h"
#include "midtier/TField.h"
#include "reportkit/Params.h"
#include "reportkit/ReportDesignerDialog.h"
#include "utils/BtnPesquisa.h"
#include "utils/ButtonFlat.h"
#include "utils/DateEditPlus.h"
#include "utils/Messages.h"
#include "utils/NetConnection.h"

#include <cstdint>
#include <string>

namespace Cli_dgx51200 {

// The criteria screen of report DGX512. Its layout lives in screen/TfrmDevGerRel.json; its
// behaviour lies in the event handlers below, bound to the layout's events by name, and in the
// four checks Vd_*.
class DGX_API TfrmDevGerRel : public pf::TfrmDadosGerRel {
public:
    explicit TfrmDevGerRel(pf::TComponent* owner);

    // These pointers start null and are bound by publishComponents under their own member names,
    // so a member added or renamed here must be changed there and in the layout too.
    pf::TLabel* lblFilial = nullptr;
    pf::TMaskEdit* medCdFilial = nullptr;
    pf::TEdit* edtNmFilial = nullptr;
    pf::TGroupBox* grbNrOrca = nullptr;
    pf::TLabel* lblIniNrOrca = nullptr;
    pf::TLabel* lblFinNrOrca = nullptr;
    pf::TGroupBox* grbDtExp = nullptr;
    pf::TLabel* lblIniDtExp = nullptr;
    pf::TLabel* lblFinDtExp = nullptr;
    pf::TGroupBox* grbCliente = nullptr;
    pf::TGroupBox* grbDepartamento = nullptr;
    pf::TRadioButton* rdbTClie = nullptr;
    pf::TRadioButton* rdbLClie = nullptr;
    pf::TButtonFlat* sbtPesqClie = nullptr;
    pf::TButtonFlat* sbtPesqDep = nullptr;
    pf::TRadioButton* rdbTDep = nullptr;
    pf::TRadioButton* rdbLDep = nullptr;
    pf::TBtnPesquisa* btnPesqFili = nullptr;
    pf::TNetConnection* netDevGerRel = nullptr;
    // Holds the reply of getVd_Filial, which FormCreate calls with the process branch and
    // Vd_Filial with the typed code; an empty set there means the code is not registered.
    pf::TClientDataSet* cdsVd_Filial = nullptr;
    pf::TDataSource* dtsVd_Filial = nullptr;
    pf::TStringField* cdsVd_FilialCDFILIAL = nullptr;
    pf::TStringField* cdsVd_FilialNMFILIAL = nullptr;
    // Refilled before each branch search, apart from cdsVd_Filial, so that browsing leaves the row
    // of the checked branch untouched.
    pf::TClientDataSet* cdsFiliPesq = nullptr;
    pf::TDataSource* dtsFiliPesq = nullptr;
    pf::TStringField* cdsFiliPesqCDFILIAL = nullptr;
    pf::TStringField* cdsFiliPesqNMFILIAL = nullptr;
    // A change here empties medFinNrOrca, and leaving the field copies the fitted number there if
    // it is still empty, so typing one number and moving on asks for that budget alone.
    pf::TMaskEdit* medIniNrOrca = nullptr;
    pf::TMaskEdit* medFinNrOrca = nullptr;
    // Both dates empty means no date limit; one filled alone is refused by Vd_DtExp.
    pf::TDateEditPlus* depIniDtExp = nullptr;
    pf::TDateEditPlus* depFinDtExp = nullptr;
    pf::TClientDataSet* cdsCliePesq = nullptr;
    pf::TDataSource* dtsCliePesq = nullptr;
    pf::TStringField* cdsCliePesqIDMARCADO = nullptr;
    pf::TStringField* cdsCliePesqCDCLIENTE = nullptr;
    pf::TStringField* cdsCliePesqNMCLIENTE = nullptr;
    pf::TDataSource* dtsDepPesq = nullptr;
    pf::TClientDataSet* cdsDepPesq = nullptr;
    pf::TStringField* cdsDepPesqIDMARCADO = nullptr;
    pf::TStringField* cdsDepPesqCDDEPTO = nullptr;
    pf::TStringField* cdsDepPesqNMDEPTO = nullptr;
    // Read for the current row to choose the mask under which cdsCliePesqNRINSJURCLIE is shown.
    pf::TStringField* cdsCliePesqIDTPIJURCLIE = nullptr;
    pf::TStringField* cdsCliePesqNRINSJURCLIE = nullptr;

    // Lifecycle
    void FormCreate(pf::TComponent* sender);
    void FormShow(pf::TComponent* sender);
    void FormClose(pf::TComponent* sender, pf::TCloseAction& action);
    void netDevGerRelBeforeConnect(pf::TComponent* sender);

    // Branch
    void Vd_Filial(bool required);
    void medCdFilialExit(pf::TComponent* sender);
    void medCdFilialChange(pf::TComponent* sender);
    void btnPesqFiliBeforePesq(pf::TComponent* sender, bool& proceed);
    void btnPesqFiliAfterPesq(pf::TComponent* sender);

    // Budget-number range
    void Vd_NrOrca();
    void medIniNrOrcaChange(pf::TComponent* sender);
    void medIniNrOrcaExit(pf::TComponent* sender);
    void medFinNrOrcaExit(pf::TComponent* sender);

    // Shipping-date range
    void Vd_DtExp();
    void depIniDtExpExit(pf::TComponent* sender);
    void depFinDtExpExit(pf::TComponent* sender);

    // Client and department lists
    void rdbTClieClick(pf::TComponent* sender);
    void rdbLClieClick(pf::TComponent* sender);
    void rdbLClieKeyDown(pf::TComponent* sender, std::uint16_t& key, pf::TShiftState shift);
    void sbtPesqClieClick(pf::TComponent* sender);
    void rdbTDepClick(pf::TComponent* sender);
    void rdbLDepClick(pf::TComponent* sender);
    void rdbLDepKeyDown(pf::TComponent* sender, std::uint16_t& key, pf::TShiftState shift);
    void sbtPesqDepClick(pf::TComponent* sender);
    void Vd_Clie_Dpto();
    void cdsCliePesqNRINSJURCLIEGetText(pf::TField* sender, std::string& text, bool displayText);

    // Report actions and their query parameters
    void sbtPreviewClick(pf::TComponent* sender);
    void sbtPrintClick(pf::TComponent* sender);
    void sbtReportEditClick(pf::TComponent* sender);
    void rpddPadraoBeforeGetQueryParams(pf::TParams& Params, bool& flag);

private:
    friend void CriaDevGerRel(const std::string& nrOrca);
    void registerHandlers();
    void publishComponents();
    void nameCriteriaFields();
    void checkCriteria();

    // The number as CriaDevGerRel received it, before fitting; the two range fields get the fitted
    // text.
    std::string stNrOrca;
};

}  // namespace Cli_dgx51200
