// The layouts the report buttons run: the report's definition or a copy saved with "Salvar
// como", chosen in a button's menu and remembered for the user; the editor saves the layout it
// opened and can give the installed definition back.
#include "BaseScreenFixture.h"
#include "LayoutMenuDriver.h"
#include "printing/PrintDialog.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLineEdit>
#include <QPrinter>
#include <QPushButton>

namespace {

using basescreen_test::BaseScreenTest;
using basescreen_test::ChooseLayout;
using basescreen_test::LayoutMenuEntries;
using basescreen_test::MenuEntry;
using basescreen_test::TfrmTeste;

const std::string kInstalledTitle = "Relatório Gerencial de Devoluções";  // UTF-8, the shipped one's

class LayoutChoiceTest : public BaseScreenTest {
protected:
    void SetUp() override
    {
        BaseScreenTest::SetUp();
        installShippedDefinition();
        ASSERT_TRUE(QDir().mkpath(userDir()));
    }

    QString userDir() const { return data.path() + QStringLiteral("/dgx51200/reports"); }
    QString userFile(const char* name) const { return userDir() + QLatin1Char('/') + QLatin1String(name); }
    QString layoutIni() const { return config.filePath(QStringLiteral("dgx51200/layout.ini")); }

    // The shipped definition under another title (UTF-8) and code, as a file of the user's folder.
    void writeCopy(const char* name, const std::string& title, const char* code = "DGX512")
    {
        QFile shipped(QStringLiteral(DGX_REPORTS_SOURCE_DIR "/DGX512.json"));
        ASSERT_TRUE(shipped.open(QIODevice::ReadOnly));
        QJsonObject obj = QJsonDocument::fromJson(shipped.readAll()).object();
        obj.insert(QStringLiteral("title"), QString::fromStdString(title));
        obj.insert(QStringLiteral("code"), QLatin1String(code));
        writeFile(name, QJsonDocument(obj).toJson().toStdString());
    }
    void writeFile(const char* name, const std::string& content)
    {
        QFile f(userFile(name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(content.data(), static_cast<qint64>(content.size()));
    }

    TfrmTeste& open()
    {
        TfrmTeste& f = create();
        f.fill = [](pf::TParams& p, bool&) { fillBranch(p); };
        return f;
    }
    // The title of the report that the last report window showed, UTF-8.
    std::string lastHeading() const { return previews.empty() ? "<nenhuma janela>" : pf::toUtf8(previews.back().heading); }
    std::vector<std::string> errorTexts() const
    {
        std::vector<std::string> out;
        for (const auto& d : errors()) out.push_back(pf::toUtf8(d.text));
        return out;
    }
};

TEST_F(LayoutChoiceTest, EachReportButtonsMenuListsTheDefinitionThenTheCopiesByTitle)
{
    writeCopy("DGX512_So_vendas_2024.json", "Só vendas 2024");
    writeCopy("DGX512_So_vendas_2024-2.json", "Só vendas 2024");
    writeCopy("DGX512_Vendas_trocas.json", "Vendas & trocas");
    writeCopy("DGX512_abril.json", "abril");
    writeFile("DGX512_Quebrada.json", R"({"code": "DGX512", "title": "Quebrada", "params": [)");
    writeCopy("DGX512_B.json", "Outro relatório", "DGX512_B");  // report DGX512_B's own definition
    writeFile("DGX512_notas.txt", "não é uma definição");
    TfrmTeste& f = open();

    const std::vector<MenuEntry> expected = {
        {kInstalledTitle + " (padrão)", true},
        {"abril", false},
        // One title twice: told apart by their files.
        {"Só vendas 2024 (DGX512_So_vendas_2024-2.json)", false},
        {"Só vendas 2024 (DGX512_So_vendas_2024.json)", false},
        {"Vendas && trocas", false},  // shown as "Vendas & trocas", not as a shortcut
        {"DGX512_Quebrada.json (não pode ser lida)", false},
    };
    for (pf::TButtonFlat* b : {f.sbtPreview, f.sbtPrint, f.sbtReportEdit}) {
        SCOPED_TRACE(b->Name());
        const std::vector<MenuEntry> shown = LayoutMenuEntries(*b);
        ASSERT_EQ(shown.size(), expected.size());
        for (std::size_t i = 0; i < expected.size(); ++i) {
            EXPECT_EQ(shown[i].text, expected[i].text);
            EXPECT_EQ(shown[i].checked, expected[i].checked) << shown[i].text;
        }
    }
    EXPECT_EQ(f.sbtConfigImpr->menu(), nullptr);
    EXPECT_EQ(f.sbtSalvarComo->menu(), nullptr);

    // The user's edited definition takes the installed one's place, and says so; listed anew at
    // each opening.
    writeCopy("DGX512.json", "Minha versão");
    EXPECT_EQ(LayoutMenuEntries(*f.sbtPrint).at(0).text, "Minha versão (padrão, editado)");
    EXPECT_TRUE(previews.empty());
    EXPECT_TRUE(pf::DialogTestHooks::Shown().empty());
}

TEST_F(LayoutChoiceTest, AChoiceRunsAtOnceAndPlainClicksRunItOnInLaterScreens)
{
    writeCopy("DGX512_So_vendas_2024.json", "Só vendas 2024");
    TfrmTeste& f = open();
    ASSERT_TRUE(ChooseLayout(*f.sbtPreview, "Só vendas"));
    ASSERT_EQ(previews.size(), 1u);
    EXPECT_EQ(lastHeading(), "Só vendas 2024");
    EXPECT_EQ(f.ownPreviewClicks, 1);  // through the derived screen's handler, as a click goes
    EXPECT_GT(previews[0].rows, 0u);

    // Remembered for the user in a file of its own; no client setting written.
    QSettings ini(layoutIni(), QSettings::IniFormat);
    EXPECT_EQ(ini.value(QStringLiteral("DGX512/copy")).toString(), QStringLiteral("DGX512_So_vendas_2024.json"));
    EXPECT_FALSE(QFile::exists(config.filePath(QStringLiteral("dgx51200/client.ini"))));

    f.sbtReportEdit->click();
    ASSERT_EQ(previews.size(), 2u);
    EXPECT_EQ(previews[1].window, "frmReportEditor");
    EXPECT_EQ(lastHeading(), "Só vendas 2024");

    // A later screen: a plain click, no question asked, and the menu shows the choice.
    delete form.get();
    TfrmTeste& later = open();
    later.sbtPreview->click();
    ASSERT_EQ(previews.size(), 3u);
    EXPECT_EQ(lastHeading(), "Só vendas 2024");
    EXPECT_TRUE(LayoutMenuEntries(*later.sbtPrint).at(1).checked);

    // Back to the definition from another button's menu: it prints at once.
    int printed = 0;
    pf::SetPrintDialogHook([&](QPrinter& printer, bool) {
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(data.filePath(QStringLiteral("impresso.pdf")));
        return ++printed, true;
    });
    ASSERT_TRUE(ChooseLayout(*later.sbtPrint, kInstalledTitle));
    EXPECT_EQ(printed, 1);
    later.sbtPreview->click();
    EXPECT_EQ(lastHeading(), kInstalledTitle);
    EXPECT_TRUE(errors().empty()) << errorTexts()[0];
}

// A copy that cannot be used never runs: choosing it, or clicking once it broke, says which
// file and why, and what to do; a broken copy keeps the choice, a vanished one gives it back
// to the definition.
TEST_F(LayoutChoiceTest, ACopyThatCannotBeUsedIsRefusedWithWhatToDo)
{
    const std::string malformed = R"({"code": "DGX512", "title": "Quebrada", "params": [)";
    struct Case {
        const char* label;
        const char* chosenFirst;  // the copy chosen before the fault (menu text)
        std::function<void()> breakIt;
        std::function<void(TfrmTeste&)> act;
        std::vector<std::string> error;  // parts of the one message, UTF-8
        std::string runsAfter;           // the heading a plain click shows afterwards
    };
    const Case cases[] = {
        {"a malformed copy chosen", "Só vendas",
         [&] { writeFile("DGX512_Quebrada.json", malformed); },
         [](TfrmTeste& f) { ASSERT_TRUE(ChooseLayout(*f.sbtPreview, "DGX512_Quebrada.json")); },
         {"A cópia do relatório 'DGX512_Quebrada.json' não pode ser usada", "JSON malformado",
          "Escolha outra cópia ou o relatório padrão no menu do botão"},
         "Só vendas 2024"},
        {"the chosen copy broken since", "Só vendas",
         [&] { writeFile("DGX512_So_vendas_2024.json", malformed); },
         [](TfrmTeste& f) { f.sbtPrint->click(); },
         {"A cópia do relatório 'DGX512_So_vendas_2024.json' não pode ser usada", "JSON malformado"}, ""},
        {"the chosen copy made another report's since", "Só vendas",
         [&] { writeCopy("DGX512_So_vendas_2024.json", "Outro", "DGX999"); },
         [](TfrmTeste& f) { f.sbtPreview->click(); },
         {"é uma definição do relatório 'DGX999', não uma cópia do relatório 'DGX512'"}, ""},
        {"the chosen copy removed since", "Só vendas",
         [&] { QFile::remove(userFile("DGX512_So_vendas_2024.json")); },
         [](TfrmTeste& f) { f.sbtReportEdit->click(); },
         {"A cópia do relatório escolhida por último, 'DGX512_So_vendas_2024.json', não existe mais",
          "voltam a usar o relatório padrão"},
         kInstalledTitle},
    };
    int printDialogs = 0;  // a refused layout gets as far as no dialog of its action
    pf::SetPrintDialogHook([&](QPrinter&, bool) { return ++printDialogs, false; });
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        writeCopy("DGX512_So_vendas_2024.json", "Só vendas 2024");
        TfrmTeste& f = open();
        ASSERT_TRUE(ChooseLayout(*f.sbtPreview, c.chosenFirst));
        pf::DialogTestHooks::Record();
        previews.clear();

        c.breakIt();
        c.act(f);
        EXPECT_TRUE(previews.empty());
        EXPECT_EQ(printDialogs, 0);
        const std::vector<std::string> shown = errorTexts();
        ASSERT_EQ(shown.size(), 1u);
        for (const std::string& part : c.error) EXPECT_NE(shown[0].find(part), std::string::npos) << shown[0];
        EXPECT_EQ(pf::DialogTestHooks::Shown().size(), 1u);  // nothing after it

        if (!c.runsAfter.empty()) {
            f.sbtPreview->click();
            ASSERT_EQ(previews.size(), 1u);
            EXPECT_EQ(lastHeading(), c.runsAfter);
        }
        delete form.get();
        QFile::remove(userFile("DGX512_Quebrada.json"));
    }
}

TEST_F(LayoutChoiceTest, TheEditorSavesTheLayoutItOpenedAndRestoresTheInstalledDefinition)
{
    QFile installed(QString::fromStdString(definitionPath()));
    ASSERT_TRUE(installed.open(QIODevice::ReadOnly));
    const QByteArray installedBytes = installed.readAll();
    installed.close();
    writeCopy("DGX512_So_vendas_2024.json", "Só vendas 2024");
    TfrmTeste& f = open();

    // What the editor offers and saves, for the layout it opened with.
    struct Edit {
        const char* title;      // typed in the editor, UTF-8
        bool restorable;        // the restore button is there to press
        bool confirm;           // the answer to its question
        std::string savedTo;    // the file "Salvar" writes; empty: the editor restores instead
    };
    const auto editor = [&](const Edit& e) {
        onWindow = [this, e](QDialog& w) {
            auto* restore = w.findChild<QPushButton*>(QStringLiteral("btnRestore"));
            EXPECT_TRUE(restore && restore->isEnabled() == e.restorable);
            if (e.savedTo.empty()) {
                std::vector<std::string> asked;
                pf::SetConfirmHook([&](const std::string& text) {
                    asked.push_back(pf::toUtf8(text));
                    return e.confirm;
                });
                restore->click();
                pf::SetConfirmHook({});
                EXPECT_EQ(asked.size(), 1u);
                if (!asked.empty()) {
                    EXPECT_NE(asked[0].find("voltar a usar a definição instalada"), std::string::npos) << asked[0];
                }
                return w.result();
            }
            w.findChild<QLineEdit*>(QStringLiteral("edtTitle"))->setText(QString::fromStdString(e.title));
            auto& ed = dynamic_cast<pf::ReportEditor&>(w);
            EXPECT_EQ(ed.Save(), e.savedTo);
            return int(QDialog::Accepted);
        };
    };

    // A copy is saved over itself; the definition goes to the user's own file; neither offers a
    // restore.
    editor({"Só vendas, revista", false, false, userFile("DGX512_So_vendas_2024.json").toStdString()});
    ASSERT_TRUE(ChooseLayout(*f.sbtReportEdit, "Só vendas"));
    EXPECT_FALSE(QFile::exists(userFile("DGX512.json")));
    editor({"Minha versão", false, false, userFile("DGX512.json").toStdString()});
    ASSERT_TRUE(ChooseLayout(*f.sbtReportEdit, kInstalledTitle));
    onWindow = {};
    f.sbtPreview->click();
    EXPECT_EQ(lastHeading(), "Minha versão");
    EXPECT_EQ(LayoutMenuEntries(*f.sbtPreview).at(1).text, "Só vendas, revista");

    // The edited definition can be given up: not when the user says no, then for good.
    editor({"", true, false, ""});
    f.sbtReportEdit->click();
    EXPECT_TRUE(QFile::exists(userFile("DGX512.json")));
    editor({"", true, true, ""});
    f.sbtReportEdit->click();
    EXPECT_FALSE(QFile::exists(userFile("DGX512.json")));
    onWindow = {};
    f.sbtPreview->click();
    EXPECT_EQ(lastHeading(), kInstalledTitle);

    // The installed file was never written, and the copy stays.
    ASSERT_TRUE(installed.open(QIODevice::ReadOnly));
    EXPECT_EQ(installed.readAll(), installedBytes);
    EXPECT_TRUE(QFile::exists(userFile("DGX512_So_vendas_2024.json")));
    EXPECT_TRUE(errors().empty()) << errorTexts()[0];
}

TEST_F(LayoutChoiceTest, SalvarComoNamesTheCopyAfterItsTitleAndTheButtonsGoOnWithIt)
{
    struct Case {
        const char* title;  // UTF-8
        const char* file;
    };
    // A title without a letter or digit still names a copy, never the user's edited definition.
    const Case cases[] = {{"Março & abril", "DGX512_Marco_abril.json"}, {"???", "DGX512_copia.json"}};
    TfrmTeste& f = open();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.title);
        pf::DialogTestHooks::AnswerNext(pf::DialogAnswer{pf::mrOk, pf::cp(c.title), false});
        f.sbtSalvarComo->click();
        EXPECT_TRUE(QFile::exists(userFile(c.file)));
        f.sbtPreview->click();
        EXPECT_EQ(lastHeading(), c.title);
        const auto& shown = pf::DialogTestHooks::Shown();
        ASSERT_GE(shown.size(), 2u);
        EXPECT_NE(pf::toUtf8(shown.back().text).find("Os botões do relatório usam agora esta cópia"), std::string::npos)
            << pf::toUtf8(shown.back().text);
    }
    EXPECT_FALSE(QFile::exists(userFile("DGX512.json")));
    EXPECT_TRUE(errors().empty()) << errorTexts()[0];
}

// A user's folder may have an accented name (a home "/home/joão", a data folder "Área de
// trabalho"): copies are saved there, listed and run as anywhere else.
TEST_F(LayoutChoiceTest, AnAccentedFolderHoldsTheUsersCopiesAsAnyOther)
{
    const QString home = data.path() + QStringLiteral("/Área de trabalho");
    ASSERT_TRUE(QDir().mkpath(home));
    qputenv("XDG_DATA_HOME", home.toUtf8());
    TfrmTeste& f = open();
    pf::DialogTestHooks::AnswerNext(pf::DialogAnswer{pf::mrOk, pf::cp("Só vendas 2024"), false});
    f.sbtSalvarComo->click();
    EXPECT_TRUE(QFile::exists(home + QStringLiteral("/dgx51200/reports/DGX512_So_vendas_2024.json")));
    EXPECT_TRUE(ChooseLayout(*f.sbtPreview, kInstalledTitle));
    EXPECT_EQ(lastHeading(), kInstalledTitle);
    EXPECT_TRUE(ChooseLayout(*f.sbtPreview, "Só vendas 2024"));
    EXPECT_EQ(lastHeading(), "Só vendas 2024");
    EXPECT_TRUE(errors().empty()) << errorTexts()[0];
}

}  // namespace
