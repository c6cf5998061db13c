#include "ScreenFixture.h"

#include "core/Cp1252.h"

#include <QApplication>
#include <QTimer>

#include <cstdlib>

namespace dgx::test {

void ScreenTest::SetUp()
{
    if (!server_->Running()) server_->Restart();
    // The client reads its settings from the environment first; an empty configuration
    // folder keeps the user's own settings out.
    qputenv("XDG_CONFIG_HOME", QByteArray::fromStdString(server_->Folder() + "/client-config"));
    qputenv("DGX_SERVER_HOST", QByteArray::fromStdString(server_->Host()));
    qputenv("DGX_SERVER_PORT", QByteArray::number(server_->Port()));
    qputenv("DGX_PROCESS_BRANCH", "0001");
    qputenv("DGX_CALL_TIMEOUT_MS", "5000");
    qputenv("DGX_REPORT_DIR", DGX_TEST_BIN_DIR "/../share/dgx51200/reports");
    pf::DialogTestHooks::Reset();
    pf::DialogTestHooks::Record();
    pf::DialogTestHooks::AnswerAll(pf::DialogAnswer{});
    Cli_dgx51200::stClie.clear();
    Cli_dgx51200::stDep.clear();
}

void ScreenTest::TearDown()
{
    pf::DialogTestHooks::Reset();
    EXPECT_FALSE(Cli_dgx51200::frmDevGerRel) << "a screen outlived its test";
}

void ScreenTest::Enter(const pf::Variant& budget, const std::function<void(TfrmDevGerRel&)>& whileOpen)
{
    // Polls until the screen is the modal window waiting for the user: dialogs shown during
    // its creation run event loops of their own before that.
    // The window manager (here the offscreen platform) activates the window a moment after it
    // is shown; the focus lands only then.
    std::function<void()> probe;
    bool ran = false;
    int waited = 0;
    probe = [&] {
        TfrmDevGerRel* form = Cli_dgx51200::frmDevGerRel.get();
        const bool waiting = form && QApplication::activeModalWidget() == form->Widget() &&
                             form->Widget()->isVisible() && form->Widget()->isActiveWindow();
        if (!waiting && waited++ < 400) {
            QTimer::singleShot(5, qApp, probe);
            return;
        }
        if (!form) return;
        ran = true;
        whileOpen(*form);
        if (Cli_dgx51200::frmDevGerRel && Cli_dgx51200::frmDevGerRel->Widget()->isVisible())
            Cli_dgx51200::frmDevGerRel->Close();
    };
    QTimer::singleShot(0, qApp, probe);
    IniProc(budget);
    EXPECT_TRUE(ran) << "the screen never waited for the user";
}

std::vector<std::string> ScreenTest::Messages()
{
    std::vector<std::string> texts;
    for (const auto& d : pf::DialogTestHooks::Shown()) texts.push_back(pf::toUtf8(d.text));
    return texts;
}

std::string ScreenTest::U(const std::string& cp1252) { return pf::toUtf8(cp1252); }
std::string ScreenTest::C(const std::string& utf8) { return pf::cp(utf8); }

}  // namespace dgx::test
