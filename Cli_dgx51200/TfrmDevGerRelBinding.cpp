// Binds the layout's event names to the screen's handlers and its component names to the
// screen's references. A name registered here takes the event from the base screen's handler
// of the same name.
#include "TfrmDevGerRel.h"

namespace Cli_dgx51200 {

// The names are plain strings that must match the layout's event names; the compiler checks the
// member pointers but not the texts. The constructor calls this, so the handlers are in place
// before FormCreate opens the connection.
void TfrmDevGerRel::registerHandlers()
{
    using Self = TfrmDevGerRel;
    // Wraps a member function as a notify event. The inner lambda copies this and m, so it can
    // still run after this function's locals are gone.
    auto notify = [this](const char* name, void (Self::*m)(pf::TComponent*)) {
        Handlers().Add<pf::TNotifyEvent>(name, [this, m](pf::TComponent* s) { (this->*m)(s); });
    };
    auto keyDown = [this](const char* name, void (Self::*m)(pf::TComponent*, std::uint16_t&, pf::TShiftState)) {
        Handlers().Add<pf::TKeyEvent>(
            name, [this, m](pf::TComponent* s, std::uint16_t& key, pf::TShiftState shift) { (this->*m)(s, key, shift); });
    };
    notify("FormCreate", &Self::FormCreate);
    notify("FormShow", &Self::FormShow);
    // Registered by hand because its signature carries the close action, passed by reference so
    // that what FormClose leaves in it reaches the caller.
    Handlers().Add<pf::TCloseEvent>(
        "FormClose", [this](pf::TComponent* s, pf::TCloseAction& a) { FormClose(s, a); });
    // FormCreate opens the connection, so this name must be bound by then for host and port to be
    // set.
    notify("netDevGerRelBeforeConnect", &Self::netDevGerRelBeforeConnect);
    notify("medCdFilialExit", &Self::medCdFilialExit);
    notify("medCdFilialChange", &Self::medCdFilialChange);
    Handlers().Add<pf::TBeforePesqEvent>(
        "btnPesqFiliBeforePesq", [this](pf::TComponent* s, bool& proceed) { btnPesqFiliBeforePesq(s, proceed); });
    notify("btnPesqFiliAfterPesq", &Self::btnPesqFiliAfterPesq);
    notify("medIniNrOrcaChange", &Self::medIniNrOrcaChange);
    notify("medIniNrOrcaExit", &Self::medIniNrOrcaExit);
    notify("medFinNrOrcaExit", &Self::medFinNrOrcaExit);
    notify("depIniDtExpExit", &Self::depIniDtExpExit);
    notify("depFinDtExpExit", &Self::depFinDtExpExit);
    notify("rdbTClieClick", &Self::rdbTClieClick);
    notify("rdbLClieClick", &Self::rdbLClieClick);
    keyDown("rdbLClieKeyDown", &Self::rdbLClieKeyDown);
    notify("sbtPesqClieClick", &Self::sbtPesqClieClick);
    notify("rdbTDepClick", &Self::rdbTDepClick);
    notify("rdbLDepClick", &Self::rdbLDepClick);
    keyDown("rdbLDepKeyDown", &Self::rdbLDepKeyDown);
    notify("sbtPesqDepClick", &Self::sbtPesqDepClick);
    // The handler's only result is what it writes into text, hence the reference.
    Handlers().Add<pf::TFieldGetTextEvent>(
        "cdsCliePesqNRINSJURCLIEGetText",
        [this](pf::TField* f, std::string& text, bool display) { cdsCliePesqNRINSJURCLIEGetText(f, text, display); });
    // The handlers behind these three names check the criteria and then call the base screen's
    // methods of the same name themselves, so the base action still runs.
    notify("sbtPreviewClick", &Self::sbtPreviewClick);
    notify("sbtPrintClick", &Self::sbtPrintClick);
    notify("sbtReportEditClick", &Self::sbtReportEditClick);
    Handlers().Add<pf::TGetQueryParamsEvent>(
        "rpddPadraoBeforeGetQueryParams",
        [this](pf::TParams& params, bool& flag) { rpddPadraoBeforeGetQueryParams(params, flag); });
}

// A member left out here keeps its null initial value, since nothing else in the class assigns it,
// and the first handler to use it would dereference null.
void TfrmDevGerRel::publishComponents()
{
// Makes the published text and the reference from one identifier, so the two cannot drift apart.
#define DGX_PUBLISH(name) Publish(#name, name)
    DGX_PUBLISH(lblFilial);
    DGX_PUBLISH(medCdFilial);
    DGX_PUBLISH(edtNmFilial);
    DGX_PUBLISH(grbNrOrca);
    DGX_PUBLISH(lblIniNrOrca);
    DGX_PUBLISH(lblFinNrOrca);
    DGX_PUBLISH(grbDtExp);
    DGX_PUBLISH(lblIniDtExp);
    DGX_PUBLISH(lblFinDtExp);
    DGX_PUBLISH(grbCliente);
    DGX_PUBLISH(grbDepartamento);
    DGX_PUBLISH(rdbTClie);
    DGX_PUBLISH(rdbLClie);
    DGX_PUBLISH(sbtPesqClie);
    DGX_PUBLISH(sbtPesqDep);
    DGX_PUBLISH(rdbTDep);
    DGX_PUBLISH(rdbLDep);
    DGX_PUBLISH(btnPesqFili);
    DGX_PUBLISH(netDevGerRel);
    DGX_PUBLISH(cdsVd_Filial);
    DGX_PUBLISH(dtsVd_Filial);
    DGX_PUBLISH(cdsVd_FilialCDFILIAL);
    DGX_PUBLISH(cdsVd_FilialNMFILIAL);
    DGX_PUBLISH(cdsFiliPesq);
    DGX_PUBLISH(dtsFiliPesq);
    DGX_PUBLISH(cdsFiliPesqCDFILIAL);
    DGX_PUBLISH(cdsFiliPesqNMFILIAL);
    DGX_PUBLISH(medIniNrOrca);
    DGX_PUBLISH(medFinNrOrca);
    DGX_PUBLISH(depIniDtExp);
    DGX_PUBLISH(depFinDtExp);
    DGX_PUBLISH(cdsCliePesq);
    DGX_PUBLISH(dtsCliePesq);
    DGX_PUBLISH(cdsCliePesqIDMARCADO);
    DGX_PUBLISH(cdsCliePesqCDCLIENTE);
    DGX_PUBLISH(cdsCliePesqNMCLIENTE);
    DGX_PUBLISH(dtsDepPesq);
    DGX_PUBLISH(cdsDepPesq);
    DGX_PUBLISH(cdsDepPesqIDMARCADO);
    DGX_PUBLISH(cdsDepPesqCDDEPTO);
    DGX_PUBLISH(cdsDepPesqNMDEPTO);
    DGX_PUBLISH(cdsCliePesqIDTPIJURCLIE);
    DGX_PUBLISH(cdsCliePesqNRINSJURCLIE);
#undef DGX_PUBLISH
}

}  // namespace Cli_dgx51200
