/*
 * Runs the report of a criteria screen. FormCreate looks up the definition file and enables the
 * report buttons only once it is loaded. Preview, print and edit share runReportAction, which
 * reads the definition again, gathers the parameters, fetches the rows, builds the header and the
 * document, and then branches on the action. reportPath_ and the definition held by rpddPadrao
 * change together and stand for the layout in use. A ReportCancelled ends an action with a notice
 * in lblAviso.
 */
#include "basescreen/TfrmDadosGerRel.h"

#include "basescreen/CriteriaFile.h"
#include "basescreen/ReportCopy.h"
#include "basescreen/ReportCriteriaText.h"
#include "basescreen/SessionPrinting.h"
#include "basescreen/ReportDialogs.h"
#include "basescreen/ReportDirectory.h"
#include "basescreen/ReportEditor.h"
#include "basescreen/ReportFetch.h"
#include "basescreen/ReportLayoutChoice.h"
#include "basescreen/ReportLayoutMenu.h"
#include "basescreen/ReportOutput.h"
#include "basescreen/ReportPreview.h"
#include "basescreen/ReportProgress.h"
#include "basescreen/ReportShortcuts.h"
#include "core/Cp1252.h"
#include "core/Exceptions.h"
#include "components/FileCache.h"
#include "forms/Dialogs.h"
#include "reportkit/ReportDefinition.h"
#include "reportkit/ReportDocument.h"
#include "utils/Errors.h"
#include "core/Text.h"

#include <QDateTime>
#include <QFileInfo>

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
        // Once the arguments run out, a further "%s" stays as written, and arguments left over are
        // dropped: "a %s b %s" with {"1"} gives "a 1 b %s".
        if (text[i] == '%' && i + 1 < text.size() && text[i + 1] == 's' && arg != args.end()) {
            out += *arg++;
            ++i;
        } else {
            out += text[i];
        }
    }
    return out;
}

ReportHeader makeHeader(const ReportDefinition& def, const TParams& params, const DataPacket& data,
                        const CriteriaNames& names, const std::string& screenCode)
{
    ReportHeader h;
    // A definition without a title is headed by its code.
    h.title = def.title.empty() ? def.code : def.title;
    h.screenCode = screenCode;
    h.reportCode = def.code;
    h.issued = fromQStringLossy(QDateTime::currentDateTime().toString(QStringLiteral("dd/MM/yyyy HH:mm")));
    h.criteria = DescribeCriteria(def, params, data, names);
    h.rowOne = def.rowOne;
    h.rowMany = def.rowMany;
    h.noRows = def.emptyText;
    return h;
}

}  // namespace

TfrmDadosGerRel::TfrmDadosGerRel(TComponent* owner) : TForm(owner)
{
    AddLayout(":/basescreen/TfrmDadosGerRel.json");
    // A derived constructor runs after this one, so a handler it adds under the same name replaces
    // the entry made here.
    registerHandlers();
    publishComponents();
}

// An XLSX export cancelled while it packed may still be finishing; the package that runs it is
// unloaded once the screen is gone.
TfrmDadosGerRel::~TfrmDadosGerRel() { FinishBackgroundWork(); }

// The methods bound here are not virtual: redefining one in a derived class does not take the
// event, only adding the name again does.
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
    Publish("lblAviso", lblAviso);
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
    // The lambda reads the label at each call instead of keeping the code it shows now.
    for (TButtonFlat* b : {sbtPreview, sbtPrint, sbtReportEdit})
        AttachReportLayoutMenu(*b, [this] { return lblCodRel->Caption(); });
    AttachReportShortcuts(*this);
    // Cleared and disabled before anything can fail, so each early return below leaves an empty
    // path and dead buttons.
    reportPath_.clear();
    setReportButtonsEnabled(false);
    const std::string code = lblCodRel->Caption();
    rpddPadrao->SetReportCode(code);
    rpddPadrao->ClearDefinition();

    // Every failure here is told without the abort: the derived screen's create handler goes on
    // and the screen opens with its report buttons disabled.
    std::string dir;
    try {
        // The directory only goes into the "not found" message below, but failing to determine it
        // already ends the set-up.
        dir = ReportDirectory();
    } catch (const Exception& e) {
        MensErro(e.message(), false);
        return;
    }
    std::optional<std::string> path;
    try {
        path = FindUserOrInstalledDefinition(code);
    } catch (const Exception& e) {
        MensErro(e.message(), false);
        return;
    }
    // An empty result means that no definition was found and gets the message with code and
    // directory; a failed search came as an exception and was told above.
    if (!path) {
        MensErro(formatMessage(msgPadrao->Msg("Arq_Rel_Err"), {code, dir}), false);
        return;
    }
    try {
        // Read once per version of the file: the screen opens many times, the definition
        // changes only when someone edits it.
        static FileCache<ReportDefinition> definitions;
        // The cache is static, so all screens of the process share it, keyed by path. A definition
        // that fails to load is not kept, and the next opening tries again.
        rpddPadrao->SetDefinition(definitions.Get(*path, LoadReportDefinition));
    } catch (const Exception& e) {
        MensErro(e.message(), false);
        return;
    }
    // Set only after the definition is in place, so a path from here always has a loaded
    // definition behind it.
    reportPath_ = *path;
    setReportButtonsEnabled(true);
}

void TfrmDadosGerRel::FormClose(TComponent*, TCloseAction& action) { action = TCloseAction::caFree; }

void TfrmDadosGerRel::reloadDefinition()
{
    // Looked for anew: the user may have chosen another layout in a button's menu, and the
    // editor may have saved the user's own definition since.
    const std::string code = lblCodRel->Caption();
    // The sources in order of precedence: the target's layout, the copy chosen in the menu (asked
    // for only without a target), then the user's or installed definition. In each branch the path
    // is stored after the load, so a file that cannot be read leaves the former path and
    // definition in force.
    if (previewTarget_ && !previewTarget_->LayoutPath().empty()) {
        rpddPadrao->SetDefinition(LoadReportCopy(previewTarget_->LayoutPath(), code));
        reportPath_ = previewTarget_->LayoutPath();
        return;
    }
    const std::optional<std::string> copy = previewTarget_ ? std::nullopt : ChosenReportCopy(code);
    if (copy) {
        rpddPadrao->SetDefinition(LoadReportCopy(*copy, code));
        reportPath_ = *copy;
        return;
    }
    const std::optional<std::string> found = FindUserOrInstalledDefinition(code);
    // The next lines rely on MensErroAbort not returning, since they read *found.
    if (!found) MensErroAbort(formatMessage(msgPadrao->Msg("Arq_Rel_Err"), {code, ReportDirectory()}));
    // Read straight from the file, past the cache of FormCreate, so the action runs on what the
    // file holds now.
    rpddPadrao->SetDefinition(LoadReportDefinition(*found));
    reportPath_ = *found;
}

std::string TfrmDadosGerRel::layoutName() const
{
    const std::string code = lblCodRel->Caption();
    const std::string file = fromQStringLossy(QFileInfo(toQString(reportPath_)).fileName());
    if (!IsReportCopyName(file, code)) return {};
    // Cuts the code, one separator character and the extension. With code "R10" and file
    // "R10-Norte.json" (14 characters) it takes 14 - 3 - 1 - 5 = 5 characters from position 4:
    // "Norte". The name check above must come first, as on a shorter name the unsigned subtraction
    // would wrap round.
    return toUtf8(file.substr(code.size() + 1, file.size() - code.size() - 1 - std::string(".json").size()));
}

void TfrmDadosGerRel::runReportAction(ReportAction action)
{
    // Removes the notice of the previous action, which would otherwise seem to belong to this one.
    lblAviso->SetCaption("");
    // Called before the definition is read, so a layout that cannot be loaded already counts as a
    // failure after the start. Starting and LayoutPath serve all three actions, Take only the
    // preview.
    if (previewTarget_) previewTarget_->Starting();
    reloadDefinition();
    TParams params;
    try {
        params = rpddPadrao->GetQueryParams();
    } catch (const Exception& e) {
        MensErroAbort(cp("Não foi possível preencher os parâmetros do relatório '") + rpddPadrao->ReportCode() +
                      "': " + e.message() + cp(" Verifique a definição do relatório."));
    }
    // A copy of its own: the reload after an edit replaces the definition in rpddPadrao while the
    // document and the editor made from this one still exist.
    const ReportDefinition def = rpddPadrao->Definition();
    // Fetched before the rows, so a printing library that cannot be loaded fails before the server
    // is asked for anything.
    SessionPrinting& printing = Printing();
    // Asked ahead of the fetch as well: declining the dialog costs no query and leaves no notice.
    if (action == ReportAction::Print && !printing.AskPrinter(this, false)) return;

    ReportProgress progress(this, cp("Relatório ") + def.code);
    try {
        CriteriaNames names;
        // The rows are shared and const, so the document and the editor can use the same packet
        // without a second fetch. The fetch also fills names, which the header needs, hence the
        // order.
        auto data = std::make_shared<const DataPacket>(FetchReportRows(def, params, progress, &names));
        const ReportHeader header = makeHeader(def, params, *data, names, lblCodTela->Caption());
        ReportDocument document(def, data, header, printing.PageLayout());
        switch (action) {
        case ReportAction::Preview: {
            if (previewTarget_) {
                // LayOutReport is not called on this path; the target gets the document together
                // with the progress.
                previewTarget_->Take(document, progress);
                progress.Close();
                return;
            }
            LayOutReport(document, progress, false, cp("Visualização cancelada."));
            progress.Close();
            ReportPreview preview(document, this);
            if (!criteriaFields_.empty())
                preview.OfferSaveCriteria([this, &preview] {
                    return SaveCriteriaFile(&preview, *this, criteriaFields_, lblCodRel->Caption(), layoutName());
                });
            // The document and the preview are locals of this call, so the window must be finished
            // when RunReportWindow returns.
            RunReportWindow(preview);
            return;
        }
        case ReportAction::Print:
            printing.Print(document, progress);
            lblAviso->SetCaption(cp("Relatório impresso."));
            return;
        case ReportAction::Edit: {
            LayOutReport(document, progress, false, cp("Edição cancelada."));
            progress.Close();
            ReportEditor editor(def, data, header, printing.PageLayout(), this);
            // After an accepted edit the screen takes up the definition again, so rpddPadrao and
            // ReportPath() match the files as they now stand.
            if (RunReportWindow(editor) == QDialog::Accepted) reloadDefinition();
            return;
        }
        }
    } catch (const ReportCancelled& cancelled) {
        // The window answers again at once; a line in the toolbar tells what was cancelled.
        lblAviso->SetCaption(cancelled.Notice());
    }
}

void TfrmDadosGerRel::sbtPreviewClick(TComponent*) { runReportAction(ReportAction::Preview); }
void TfrmDadosGerRel::sbtPrintClick(TComponent*) { runReportAction(ReportAction::Print); }
void TfrmDadosGerRel::sbtReportEditClick(TComponent*) { runReportAction(ReportAction::Edit); }

void TfrmDadosGerRel::sbtConfigImprClick(TComponent*)
{
    // Accepting stores the choice in the session printer and the user's configuration;
    // cancelling leaves both as they were.
    Printing().AskPrinter(this, true);
}

void TfrmDadosGerRel::sbtSalvarComoClick(TComponent*)
{
    // Brings the path and title up to date with the layout now chosen, because the copy is made
    // from the file at reportPath_.
    reloadDefinition();
    std::string title = rpddPadrao->Definition().title;
    // The current title is the proposal and is edited in place; cancelling returns before anything
    // is written.
    if (!InputQuery(msgPadrao->Msg("NovoCaption"), msgPadrao->Msg("NovoPrompt"), title)) return;
    if (EmptyString(title)) MensErroAbort(cp("O título do relatório deve ser informado."));
    const std::string saved = SaveReportCopy(reportPath_, std::string(TrimBlanks(title)), UserReportDirectory());
    // As a document saved under a new name: the report buttons go on with the copy.
    ChooseReportLayout(lblCodRel->Caption(), saved);
    ShowMessage(cp("Cópia do relatório gravada em '") + saved +
                cp("'. Os botões do relatório usam agora esta cópia; o relatório padrão e as outras cópias estão no "
                   "menu de cada botão (clique com o botão direito ou mantenha o botão pressionado)."));
}

}  // namespace pf
