#pragma once
// The base screen as a derived screen uses it, against one real server for the suite, with the
// user's folders and the report directory in temporary folders and every dialog and report
// window answered by the test.
#include "SharedServer.h"
#include "basescreen/ReportDialogs.h"
#include "basescreen/ReportEditor.h"
#include "basescreen/ReportPreview.h"
#include "basescreen/TfrmDadosGerRel.h"
#include "core/Cp1252.h"
#include "forms/Application.h"
#include "forms/DialogTestHooks.h"
#include "reportkit/Params.h"
#include "reportkit/ReportDocument.h"
#include "printing/PrintDialog.h"

#include <QDialog>
#include <QFile>
#include <QSettings>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace basescreen_test {

// A report screen as a derived screen makes one: its own inherited layout sets the report code
// and binds the report component's event; its handlers take the base's events by name and call
// the base's methods.
class TfrmTeste : public pf::TfrmDadosGerRel {
public:
    explicit TfrmTeste(pf::TComponent* owner) : TfrmDadosGerRel(owner)
    {
        AddLayout(":/basescreen_tests/TfrmTeste.json");
        Handlers().Add<pf::TNotifyEvent>("FormCreate", [this](pf::TComponent* s) {
            codeAtCreate = lblCodRel ? lblCodRel->Caption() : "<sem lblCodRel>";
            TfrmDadosGerRel::FormCreate(s);
            createFinished = true;
        });
        Handlers().Add<pf::TNotifyEvent>("sbtPreviewClick", [this](pf::TComponent* s) {
            ++ownPreviewClicks;
            TfrmDadosGerRel::sbtPreviewClick(s);
        });
        Handlers().Add<pf::TGetQueryParamsEvent>("rpddPadraoBeforeGetQueryParams",
                                                 [this](pf::TParams& p, bool& flag) {
                                                     if (fill) fill(p, flag);
                                                 });
    }

    std::string codeAtCreate;
    bool createFinished = false;
    int ownPreviewClicks = 0;
    std::function<void(pf::TParams&, bool&)> fill;
};

// What a report window showed: which window, its title, and the report it held.
struct Preview {
    std::string window;  // object name
    std::string title;
    std::string heading;  // the report's title on its pages
    int pages = 0;
    std::size_t rows = 0;
    std::vector<std::pair<std::string, std::string>> criteria;
    std::vector<std::string> columns;  // visible, in order
};

inline Preview capture(QDialog& window)
{
    Preview p;
    p.window = window.objectName().toStdString();
    p.title = pf::fromQStringLossy(window.windowTitle());
    const pf::ReportDocument* doc = nullptr;
    if (auto* preview = dynamic_cast<pf::ReportPreview*>(&window)) {
        preview->FinishLayout();
        doc = &preview->Document();
    } else if (auto* editor = dynamic_cast<pf::ReportEditor*>(&window)) {
        doc = editor->PreviewDocument();
    }
    if (!doc) return p;
    p.heading = doc->Header().title;
    p.pages = doc->PageCount();
    p.rows = doc->RowCount();
    p.criteria = doc->Header().criteria;
    for (const pf::ReportColumn* c : doc->Rows().Columns()) p.columns.push_back(c->field);
    return p;
}

class BaseScreenTest : public dgx::test::SharedServer<BaseScreenTest> {
protected:
    void SetUp() override
    {
        qputenv("DGX_REPORT_DIR", reports.path().toUtf8());
        qputenv("XDG_DATA_HOME", data.path().toUtf8());
        qputenv("XDG_CONFIG_HOME", config.path().toUtf8());
        // QSettings reads XDG_CONFIG_HOME once per process: a program that runs its tests in one
        // process would have each write into the first test's folder.
        QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, config.path());
        qputenv("DGX_SERVER_HOST", QByteArray::fromStdString(server_->Host()));
        qputenv("DGX_SERVER_PORT", QByteArray::number(server_->Port()));
        pf::DialogTestHooks::Record();
        pf::DialogTestHooks::AnswerAll(pf::DialogAnswer{pf::mrOk, "", false});
        pf::SetReportWindowHook([this](QDialog& w) {
            previews.push_back(capture(w));
            return onWindow ? onWindow(w) : int(QDialog::Rejected);
        });
    }

    void TearDown() override
    {
        delete form.get();
        pf::SetReportWindowHook({});
        pf::SetPrintDialogHook({});
        pf::SetSaveFileHook({});
        pf::DialogTestHooks::Reset();
        for (const char* v : {"DGX_REPORT_DIR", "XDG_DATA_HOME", "XDG_CONFIG_HOME", "DGX_SERVER_HOST", "DGX_SERVER_PORT"})
            qunsetenv(v);
    }

    std::string reportDir() const { return reports.path().toStdString(); }
    std::string definitionPath() const { return reportDir() + "/DGX512.json"; }
    void writeDefinition(const std::string& json) { std::ofstream(definitionPath()) << json; }
    void installShippedDefinition()
    {
        QFile::remove(QString::fromStdString(definitionPath()));
        ASSERT_TRUE(QFile::copy(DGX_REPORTS_SOURCE_DIR "/DGX512.json", QString::fromStdString(definitionPath())));
    }

    TfrmTeste& create()
    {
        pf::Application().CreateForm(form);
        return *form.get();
    }

    std::vector<pf::TButtonFlat*> buttons() const
    {
        return {form->sbtPreview, form->sbtPrint, form->sbtReportEdit, form->sbtConfigImpr, form->sbtSalvarComo};
    }

    std::vector<pf::ShownDialog> errors() const
    {
        std::vector<pf::ShownDialog> out;
        for (const auto& d : pf::DialogTestHooks::Shown())
            if (d.type == pf::TMsgDlgType::mtError) out.push_back(d);
        return out;
    }

    // A branch of the demo data and every other criterion unrestricted, as a criteria screen
    // sends them.
    static void fillBranch(pf::TParams& p)
    {
        if (pf::ExistParam(p, "P_CDFILIAL")) p.ParamByName("P_CDFILIAL").SetAsString("0001");
        for (const char* flag : {"P_TNRORCAEVENTO", "P_TDTENTRSAID", "P_TCDCLIENTE", "P_TCDDEPTO"})
            if (pf::ExistParam(p, flag)) p.ParamByName(flag).SetAsString("T");
    }

    QTemporaryDir reports;
    QTemporaryDir data;
    QTemporaryDir config;
    pf::Guarded<TfrmTeste> form;
    std::vector<Preview> previews;
    std::function<int(QDialog&)> onWindow;  // how the report window is answered
};

}  // namespace basescreen_test
