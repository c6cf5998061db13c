/*
 * Opens a network connection to a loopback port where nobody listens, so that the failure paths
 * can be checked without a server. The fixture's BeforeConnect handler supplies host and port at
 * the time of opening and counts the openings. By default a failure is shown in one message box
 * and ends in EAbort; with ThrowException set it reaches the caller and no box appears. The limits
 * are read from environment variables, which the tests change between openings.
 */
#include "utils/NetConnection.h"

#include "GuiTest.h"
#include "LayoutFiles.h"
#include "components/Layout.h"

#include <QTcpServer>

#include <cstdlib>

namespace {

// A loopback port with nobody listening: taken from the system, then let go.
int ClosedPort()
{
    QTcpServer probe;
    EXPECT_TRUE(probe.listen(QHostAddress::LocalHost, 0));
    // The port has to be read before close, because a QTcpServer that is not listening reports
    // port 0.
    const int port = probe.serverPort();
    probe.close();
    return port;
}

class NetConnectionTest : public dgx::test::GuiTest {
protected:
    void SetUp() override
    {
        GuiTest::SetUp();
        port_ = ClosedPort();
        net_.SetServerName("DGX51200.rdmDevolucao");
        net_.SetBeforeConnect([this](pf::TComponent*) {
            ++opens_;
            net_.SetHost("127.0.0.1");
            net_.SetPort(port_);
        });
    }
    void TearDown() override
    {
        // setenv changes the whole process, so the variables are removed here, where it also
        // happens after a failed assertion.
        unsetenv("DGX_CALL_TIMEOUT_MS");
        unsetenv("DGX_MAX_FRAME_BYTES");
        GuiTest::TearDown();
    }

    pf::TNetConnection net_;
    int port_ = 0;
    int opens_ = 0;
};

TEST_F(NetConnectionTest, FailedOpenIsToldOnceAndEndsSilently)
{
    EXPECT_THROW(net_.Open(), pf::EAbort);
    const auto shown = ErrorsShown();
    // ASSERT stops the test here when the count is wrong, since the lines below index shown[0].
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_NE(shown[0].find("127.0.0.1"), std::string::npos) << shown[0];
    EXPECT_NE(shown[0].find(std::to_string(port_)), std::string::npos) << shown[0];
    EXPECT_NE(shown[0].find("Verifique"), std::string::npos) << shown[0];
    // Said once, not wrapped in a second sentence of the same.
    const auto first = shown[0].find("conectar");
    EXPECT_EQ(shown[0].find("conectar", first + 1), std::string::npos) << shown[0];
    EXPECT_FALSE(net_.Connected());
    // A count of 1 shows that the failed opening did not run BeforeConnect again for a second try.
    EXPECT_EQ(opens_, 1);
}

TEST_F(NetConnectionTest, WithThrowExceptionTheFailureGoesToTheCaller)
{
    net_.SetThrowException(true);
    EXPECT_THROW(net_.Open(), pf::Exception);
    EXPECT_TRUE(ErrorsShown().empty());
}

TEST_F(NetConnectionTest, EachOpeningTakesTheLimitsFromTheSettings)
{
    net_.SetThrowException(true);
    setenv("DGX_CALL_TIMEOUT_MS", "1234", 1);
    setenv("DGX_MAX_FRAME_BYTES", "65536", 1);
    // The opening fails, but the limits have been taken over by then, so they can be read from the
    // closed connection.
    EXPECT_THROW(net_.Open(), pf::Exception);
    EXPECT_EQ(net_.CallTimeoutMs(), 1234);
    EXPECT_EQ(net_.MaxFrameSize(), 65536u);
    // Changed on the same object: getting 999 after 1234 shows that the first value is not kept
    // for later openings.
    setenv("DGX_CALL_TIMEOUT_MS", "999", 1);
    EXPECT_THROW(net_.Open(), pf::Exception);
    EXPECT_EQ(net_.CallTimeoutMs(), 999);
    EXPECT_EQ(opens_, 2) << "BeforeConnect runs at every opening";
}

TEST_F(NetConnectionTest, WrongSettingIsToldNamingTheVariable)
{
    setenv("DGX_CALL_TIMEOUT_MS", "soon", 1);
    EXPECT_THROW(net_.Open(), pf::EAbort);
    const auto shown = ErrorsShown();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_NE(shown[0].find("DGX_CALL_TIMEOUT_MS"), std::string::npos) << shown[0];
}

TEST_F(NetConnectionTest, LayoutReadsThrowException)
{
    pf::TComponent root;
    pf::LoadLayouts(root, {dgx::test::WriteLayout(R"({"object": "frm", "children": [
        {"object": "net", "class": "TNetConnection", "ServerName": "DGX51200.rdmDevolucao",
         "ThrowException": true}]})")});
    auto* net = root.FindAs<pf::TNetConnection>("net");
    ASSERT_NE(net, nullptr);
    EXPECT_TRUE(net->ThrowException());
    EXPECT_EQ(net->ServerName(), "DGX51200.rdmDevolucao");
}

}  // namespace
