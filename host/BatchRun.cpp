#include "BatchRun.h"

#include "basescreen/ReportLayoutChoice.h"
#include "basescreen/TfrmDadosGerRel.h"
#include "core/CodeList.h"
#include "core/Cp1252.h"
#include "forms/Dialogs.h"
#include "forms/MaskEdit.h"
#include "forms/RadioButton.h"
#include "utils/ButtonFlat.h"
#include "utils/ListPickDialog.h"
#include "utils/SearchText.h"

#include <QApplication>
#include <QDialog>
#include <QFileInfo>
#include <QProgressDialog>

#include <cstdio>

namespace dgx::host {
namespace {

constexpr int kPollMs = 5;
// How soon a window that nobody answers is closed; long enough for one the run drives itself.
constexpr int kGuardMs = 2000;

void say(const std::string& utf8) { std::fprintf(stderr, "dgx-host: %s\n", utf8.c_str()); }

pf::TfrmDadosGerRel* shownReportScreen()
{
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* form = dynamic_cast<pf::TfrmDadosGerRel*>(w); form && form->isVisible()) return form;
    return nullptr;
}

std::string joined(const std::vector<std::string>& codes)
{
    std::string out;
    for (const std::string& c : codes) out += (out.empty() ? "" : ", ") + pf::toUtf8(c);
    return out;
}

}  // namespace

BatchRun::BatchRun(BatchRequest request)
    : request_(std::move(request)),
      target_(request_.outputPath, *pf::ReportFileExport::FormatOf(request_.outputPath))
{
    pf::SetMessageSink([this](pf::TMsgDlgType type, const std::string& text) {
        message(type == pf::TMsgDlgType::mtError, text);
    });
    connect(&timer_, &QTimer::timeout, this, [this] { poll(); });
    timer_.start(kPollMs);
    connect(&guard_, &QTimer::timeout, this, [this] { closeUnexpectedWindow(); });
    guard_.start(kGuardMs);
}

BatchRun::~BatchRun()
{
    pf::SetMessageSink({});
    pf::ListPickDialog::SetShownHook({});
}

int BatchRun::ExitCode() const
{
    if (code_ != 0) return code_;
    return target_.Written() ? 0 : 3;
}

void BatchRun::ReportWritten() const
{
    std::string line = request_.outputShown + ": " + std::to_string(target_.Rows()) + " linhas";
    if (target_.FileFormat() == pf::ReportFileExport::Format::Pdf)
        line += ", " + std::to_string(target_.Pages()) + " páginas";
    std::printf("%s\n", line.c_str());
    std::fflush(stdout);
}

void BatchRun::Fail(int code, const std::string& utf8)
{
    say(utf8);
    if (code_ == 0) code_ = code;
}

std::string BatchRun::keyOfActiveControl(pf::TfrmDadosGerRel& form) const
{
    pf::TControl* active = form.ActiveControl();
    if (!active) return {};
    for (const pf::ReportCriterionField& field : form.CriteriaFields())
        if (active->Name() == field.control || (!field.allControl.empty() && active->Name() == field.allControl))
            return field.key;
    return {};
}

// A message of the screen. While the criteria are written and checked, the field at fault is
// the one that has the focus (every check moves it there before it speaks); once the report has
// started, a failure is the report's, the server's or the file's.
void BatchRun::message(bool error, const std::string& text)
{
    // Closing the screen leaves its field once more; what that says again was said already.
    if (phase_ == Phase::Done) return;
    std::string prefix;
    int code = 3;
    if (form_ && (phase_ == Phase::Criteria || (phase_ == Phase::Report && !target_.Started()))) {
        if (const std::string key = keyOfActiveControl(*form_); !key.empty()) {
            const auto given = request_.criteria.find(key);
            prefix = (given != request_.criteria.end() ? given->second.source : "--" + key) + ": ";
            code = 2;
        }
    }
    say(prefix + pf::toUtf8(text));
    if (error && code_ == 0) code_ = code;
}

void BatchRun::closeUnexpectedWindow()
{
    auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
    if (!dialog || dialog == form_ || dynamic_cast<pf::TfrmDadosGerRel*>(dialog) ||
        qobject_cast<QProgressDialog*>(dialog) || dynamic_cast<pf::ListPickDialog*>(dialog))
        return;
    // A scheduled run must end: a window that waits for a user would keep it for ever.
    Fail(3, "a tela abriu a janela '" + dialog->windowTitle().toStdString() +
                "', que a execução sem tela não sabe responder; ela foi fechada.");
    dialog->reject();
}

void BatchRun::poll()
{
    pf::TfrmDadosGerRel* form = shownReportScreen();
    // The screen is created and shown before the modal loop runs this; until then, wait.
    if (!form || QApplication::activeModalWidget() != form) return;
    timer_.stop();
    form_ = form;
    phase_ = Phase::Criteria;
    drive(*form);
    phase_ = Phase::Done;
    form->SetPreviewTarget(nullptr);
    form->Close();
}

void BatchRun::drive(pf::TfrmDadosGerRel& form)
{
    // What failed while the screen was created (the server, the report definition) is told.
    if (code_ != 0) return;
    if (form.CriteriaFields().empty()) {
        Fail(3, "o pacote não diz quais são os critérios da sua tela; a execução sem tela não pode preenchê-los.");
        return;
    }
    if (!request_.layout.empty()) {
        const std::string code = form.lblCodRel->Caption();
        const std::string wanted = code + "_" + request_.layout + ".json";
        std::string names;
        for (const pf::ReportLayout& layout : pf::ReportLayouts(code)) {
            if (!layout.copy) continue;
            const std::string name = QFileInfo(pf::toQString(layout.path)).fileName().toStdString();
            if (name == pf::toUtf8(wanted)) target_ = pf::ReportFileExport(request_.outputPath, target_.FileFormat(), layout.path);
            if (name.size() > code.size() + 6) names += (names.empty() ? "" : ", ") + name.substr(code.size() + 1, name.size() - code.size() - 6);
        }
        if (target_.LayoutPath().empty()) {
            Fail(2, "--layout: não há cópia salva " + pf::toUtf8(wanted) + (names.empty() ? "; não há cópias salvas." : "; as cópias são: " + names + "."));
            return;
        }
    }
    form.SetPreviewTarget(&target_);
    writeCriteria(form);
    if (code_ != 0) return;
    phase_ = Phase::Report;
    form.sbtPreview->click();
    if (code_ == 0 && !target_.Written())
        Fail(3, "o relatório não foi produzido (os botões do relatório estão desligados).");
}

template <class Control>
Control* BatchRun::control(pf::TfrmDadosGerRel& form, const std::string& name)
{
    auto* found = form.FindAs<Control>(name);
    if (!found) Fail(3, "o pacote nomeia o controle " + name + ", que a tela não tem (ou não é do tipo esperado).");
    return found;
}

void BatchRun::writeCriteria(pf::TfrmDadosGerRel& form)
{
    const std::vector<pf::TControl*> tabs = form.TabSequence();
    // Leaving a field as Tab would: its exit handler fits and looks it up.
    auto leave = [&](pf::TControl* control) {
        for (std::size_t i = 0; i < tabs.size(); ++i)
            if (tabs[i] == control && tabs.size() > 1) {
                tabs[(i + 1) % tabs.size()]->SetFocus();
                return;
            }
    };
    for (const pf::ReportCriterionField& field : form.CriteriaFields()) {
        const auto given = request_.criteria.find(field.key);
        if (given == request_.criteria.end()) continue;
        if (field.kind == pf::ReportCriterionField::Kind::CodeList) {
            auto* list = control<pf::TRadioButton>(form, field.control);
            if (!list) return;
            list->SetFocus();
            if (code_ != 0) return;
            list->click();
            if (code_ != 0) return;
            if (!pf::SplitPastedCodes(given->second.value).empty()) pickCodes(form, field.key, field.searchButton);
        } else {
            auto* edit = control<pf::TMaskEdit>(form, field.control);
            if (!edit) return;
            edit->SetFocus();
            if (code_ != 0) return;
            edit->SetText(given->second.value);
            leave(edit);
        }
        if (code_ != 0) return;
    }
}

// Opens the screen's own list, which fetches it from the server, and marks the codes there as
// pasted codes are marked; a code the list does not have is refused, never dropped.
void BatchRun::pickCodes(pf::TfrmDadosGerRel& form, const std::string& key, const std::string& searchButton)
{
    const BatchCriterion& given = request_.criteria.at(key);
    auto* button = control<pf::TButtonFlat>(form, searchButton);
    if (!button) return;
    std::vector<std::string> missing;
    bool shown = false;
    pf::ListPickDialog::SetShownHook([&](pf::ListPickDialog& dialog) {
        shown = true;
        missing = dialog.Model().MarkPastedCodes(pf::SplitPastedCodes(given.value));
        if (missing.empty()) dialog.accept();
        else dialog.reject();
    });
    button->click();
    pf::ListPickDialog::SetShownHook({});
    if (code_ != 0) return;
    if (!shown) Fail(3, given.source + ": a lista de códigos não abriu.");
    else if (!missing.empty())
        Fail(2, given.source + ": " + (missing.size() == 1 ? "o código " : "os códigos ") + joined(missing) +
                    (missing.size() == 1 ? " não está" : " não estão") + " na lista do servidor.");
}

}  // namespace dgx::host
