// The real screen while its server fails: the branch lookup ends with one message naming the
// server, the screen stays usable, and the next lookup works once the server is back.
#include "MisbehavingPeer.h"
#include "ProgressWatch.h"
#include "ScreenFixture.h"
#include "ServerControl.h"

#include "basescreen/ReportDialogs.h"

#include <QApplication>
#include <QDialog>

namespace dgx::test {
namespace {

// Types the code into the branch field and leaves it, as the user does.
void LeaveBranchWith(TfrmDevGerRel& f, const std::string& code)
{
    f.medCdFilial->SetFocus();
    f.medCdFilial->SetText(code);
    f.medIniNrOrca->SetFocus();
    QApplication::processEvents();
}

class ScreenFaults : public ScreenTest {
protected:
    std::string ServerAt() const { return Server().Host() + ":" + std::to_string(Server().Port()); }
};

TEST_F(ScreenFaults, AServerKilledWhileTheScreenIsOpenIsToldAndTheScreenGoesOnOnceItIsBack)
{
    Enter(pf::Variant("1"), [&](TfrmDevGerRel& f) {
        Server().Kill();
        LeaveBranchWith(f, "2");
        auto shown = Messages();
        ASSERT_EQ(shown.size(), 1u);
        EXPECT_NE(shown[0].find(ServerAt()), std::string::npos) << shown[0];
        EXPECT_EQ(f.edtNmFilial->Text(), "");
        EXPECT_TRUE(f.Widget()->isVisible());
        EXPECT_TRUE(f.medCdFilial->Focused()) << "the focus goes back to the branch at fault";

        Server().Restart();
        LeaveBranchWith(f, "2");
        EXPECT_EQ(Messages().size(), 1u) << "no further message";
        EXPECT_EQ(f.medCdFilial->Text(), "0002");
        EXPECT_FALSE(f.edtNmFilial->Text().empty());
    });
}

TEST_F(ScreenFaults, AHungServerEndsTheLookupAtTheCallTimeout)
{
    qputenv("DGX_CALL_TIMEOUT_MS", "800");
    Enter(pf::Variant("1"), [&](TfrmDevGerRel& f) {
        faults::Pause(Server());
        LeaveBranchWith(f, "3");
        faults::Resume(Server());
        auto shown = Messages();
        ASSERT_EQ(shown.size(), 1u);
        EXPECT_NE(shown[0].find(ServerAt()), std::string::npos) << shown[0];
        EXPECT_NE(shown[0].find("0,8 segundo"), std::string::npos) << shown[0];
        EXPECT_EQ(f.edtNmFilial->Text(), "");

        LeaveBranchWith(f, "3");
        EXPECT_EQ(Messages().size(), 1u) << "no further message";
        EXPECT_EQ(f.medCdFilial->Text(), "0003");
        EXPECT_FALSE(f.edtNmFilial->Text().empty());
    });
}

// The report's server works long on the rows (here: never answers). The user presses Cancel
// while the progress window waits: the action ends then, not when the call times out, with a
// line that says so and no message box; the screen's own connection, on the server that serves
// its criteria, is left as it was and answers the next lookup.
TEST_F(ScreenFaults, CancelWhileTheReportsServerWorksEndsTheActionAndLeavesTheScreensConnection)
{
    faults::MisbehavingPeer slow;  // opens the server object, then answers no call
    qputenv("DGX_CALL_TIMEOUT_MS", "60000");
    int windows = 0;
    pf::SetReportWindowHook([&](QDialog&) { return ++windows, int(QDialog::Rejected); });
    Enter(pf::Variant("1"), [&](TfrmDevGerRel& f) {
        ASSERT_TRUE(f.netDevGerRel->Connected());
        // The report's connection is opened at the action, with the settings of that moment.
        qputenv("DGX_SERVER_PORT", QByteArray::number(slow.Port()));
        ProgressWatch progress;
        progress.CancelAt("Buscando os dados", [&] { return slow.Calls() == 1; });
        f.sbtPreview->click();
        qputenv("DGX_SERVER_PORT", QByteArray::number(Server().Port()));

        EXPECT_TRUE(progress.Cancelled());
        EXPECT_EQ(slow.Calls(), 1);
        EXPECT_EQ(windows, 0) << "no preview of rows that never came";
        EXPECT_TRUE(Messages().empty()) << Messages()[0];
        EXPECT_EQ(U(f.lblAviso->Caption()), "Busca dos dados cancelada.");
        EXPECT_TRUE(f.netDevGerRel->Connected());
        LeaveBranchWith(f, "2");
        EXPECT_TRUE(Messages().empty()) << Messages()[0];
        EXPECT_FALSE(f.edtNmFilial->Text().empty());
        EXPECT_TRUE(f.sbtPreview->Enabled());
    });
    pf::SetReportWindowHook({});
}

}  // namespace
}  // namespace dgx::test
