#include "basescreen/TfrmDadosGerRel.h"

#include "basescreen/ParamsPreview.h"
#include "basescreen/ReportCopy.h"
#include "basescreen/ReportDirectory.h"
#include "core/Cp1252.h"
#include "core/Exceptions.h"
#include "forms/Dialogs.h"
#include "reportkit/ReportDefinition.h"
#include "utils/Errors.h"
#include "utils/Text.h"

#include <QPrintDialog>
#include <QPrinter>

#include <initializer_list>

namespace pf {
namespace {

// Puts the arguments in place of the "%s" of a message, in order; no other directive is read,
// so a message or an argument can never be taken for a format.
std::string formatMessage(const std::string& text, std::initializer_list<std::string> args)
{
    std::string out;
    auto arg = args.begin();
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '%' && i + 1 < text.size() && text[i + 1] == 's' && arg != args.end()) {
            out += *arg++;
            ++i;
        } else {
            out += text[i];
        }
    }
    return out;
}

}  // namespace

TfrmDadosGerRel::TfrmDadosGerRel(TComponent* owner) : TForm(owner)
{
    AddLayout(":/basescreen/TfrmDadosGerRel.json");
    registerHandlers();
    publishComponents();
}

TfrmDadosGerRel::~TfrmDadosGerRel() = default;

void TfrmDadosGerRel::registerHandlers()
{
    Handlers().Add<TNotifyEvent>("FormCreate", [this](TComponent* s) { FormCreate(s); });
    Handlers().Add<TCloseEvent>("FormClose", [this](TComponent* s, TCloseAction& a) { FormClose(s, a); });
    Handlers().Add<TNotifyEvent>("sbtPreviewClick", [this](TComponent* s) { sbtPreviewClick(s); });
    Handlers().Add<TNotifyEvent>("sbtPrintClick", [this](TComponent* s) { sbtPrintClick(s); });
    Handlers().Add<TNotifyEvent>("sbtReportEditClick", [this](TComponent* s) { sbtReportEditClick(s); });
    Handlers().Add<TNotifyEvent>("sbtConfigImprClick", [this](TComponent* s) { sbtConfigImprClick(s); });
    Handlers().Add<TNotifyEvent>("sbtSalvarComoClick", [this](TComponent* s) { sbtSalvarComoClick(s); });
}

void TfrmDadosGerRel::publishComponents()
{
    Publish("lblCodTela", lblCodTela);
    Publish("panMenu", panMenu);
    Publish("lblCodRel", lblCodRel);
    Publish("panBotoes", panBotoes);
    Publish("sbtPreview", sbtPreview);
    Publish("sbtPrint", sbtPrint);
    Publish("sbtReportEdit", sbtReportEdit);
    Publish("sbtConfigImpr", sbtConfigImpr);
    Publish("sbtSalvarComo", sbtSalvarComo);
    Publish("grbDadosRel", grbDadosRel);
    Publish("bvlSeparator", bvlSeparator);
    Publish("panRelat", panRelat);
    Publish("msgPadrao", msgPadrao);
    Publish("rpddPadrao", rpddPadrao);
}

void TfrmDadosGerRel::setReportButtonsEnabled(bool enabled)
{
    for (TButtonFlat* b : {sbtPreview, sbtPrint, sbtReportEdit, sbtConfigImpr, sbtSalvarComo}) b->SetEnabled(enabled);
}

void TfrmDadosGerRel::FormCreate(TComponent*)
{
    reportPath_.clear();
    setReportButtonsEnabled(false);
    const std::string code = lblCodRel->Caption();
    rpddPadrao->SetReportCode(code);
    rpddPadrao->ClearDefinition();

    // Every failure here is told without the abort: the derived screen's create handler goes on
    // and the screen opens with its report buttons disabled.
    std::string dir;
    try {
        dir = ReportDirectory();
    } catch (const Exception& e) {
        MensErro(e.message(), false);
        return;
    }
    const auto path = FindReportDefinition(dir, code);
    if (!path) {
        MensErro(formatMessage(msgPadrao->Msg("Arq_Rel_Err"), {code, dir}), false);
        return;
    }
    try {
        rpddPadrao->SetDefinition(LoadReportDefinition(*path));
    } catch (const Exception& e) {
        MensErro(e.message(), false);
        return;
    }
    reportPath_ = *path;
    setReportButtonsEnabled(true);
}

void TfrmDadosGerRel::FormClose(TComponent*, TCloseAction& action) { action = TCloseAction::caFree; }

void TfrmDadosGerRel::reloadDefinition()
{
    if (reportPath_.empty()) {
        std::string dir;
        try {
            dir = ReportDirectory();
        } catch (const Exception& e) {
            MensErro(e.message(), true);
        }
        MensErro(formatMessage(msgPadrao->Msg("Arq_Rel_Err"), {lblCodRel->Caption(), dir}), true);
    }
    try {
        rpddPadrao->SetDefinition(LoadReportDefinition(reportPath_));
    } catch (const Exception& e) {
        MensErro(e.message(), true);
    }
}

void TfrmDadosGerRel::runReportAction(const std::string& action)
{
    reloadDefinition();
    TParams params;
    try {
        params = rpddPadrao->GetQueryParams();
    } catch (const Exception& e) {
        MensErro(cp("Não foi possível preencher os parâmetros do relatório '") + rpddPadrao->ReportCode() +
                     "': " + e.message() + cp(" Verifique a definição do relatório."),
                 true);
    }
    const ReportDefinition& def = rpddPadrao->Definition();
    const std::string title = def.title.empty() ? def.code : def.code + " - " + def.title;
    ShowParamsPreview(this, action + ": " + title, params);
}

void TfrmDadosGerRel::sbtPreviewClick(TComponent*) { runReportAction("Visualizar"); }
void TfrmDadosGerRel::sbtPrintClick(TComponent*) { runReportAction("Imprimir"); }
void TfrmDadosGerRel::sbtReportEditClick(TComponent*) { runReportAction(cp("Editar relatório")); }

QPrinter& TfrmDadosGerRel::SessionPrinter()
{
    static QPrinter printer(QPrinter::HighResolution);
    return printer;
}

void TfrmDadosGerRel::sbtConfigImprClick(TComponent*)
{
    QPrintDialog dialog(&SessionPrinter(), this);
    dialog.setWindowTitle(toQString(cp("Configurar impressora")));
    dialog.setOptions(QAbstractPrintDialog::PrintShowPageSize);
    // Accepting stores the choice in the session printer; cancelling leaves it as it was.
    dialog.exec();
}

void TfrmDadosGerRel::sbtSalvarComoClick(TComponent*)
{
    reloadDefinition();
    std::string title = rpddPadrao->Definition().title;
    if (!InputQuery(msgPadrao->Msg("NovoCaption"), msgPadrao->Msg("NovoPrompt"), title)) return;
    if (EmptyString(title)) MensErro(cp("O título do relatório deve ser informado."), true);
    std::string saved;
    try {
        saved = SaveReportCopy(reportPath_, std::string(TrimBlanks(title)), UserReportDirectory());
    } catch (const Exception& e) {
        MensErro(e.message(), true);
    }
    ShowMessage(cp("Cópia do relatório gravada em '") + saved + "'.");
}

}  // namespace pf
