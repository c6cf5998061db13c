// The real screen while its server fails: the branch lookup ends with one message naming the
// server, the screen stays usable, and the next lookup works once the server is back.
#include "ScreenFixture.h"
#include "ServerControl.h"

#include <QApplication>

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

}  // namespace
}  // namespace dgx::test
