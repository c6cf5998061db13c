// The client against a real server that is not there, dies between two calls or in the middle
// of a reply, or hangs: each call ends with one clear message naming the server, the dataset
// stays as it was, a failed call is never sent again by itself, and once the server is back
// the next call works on a connection opened anew (BeforeConnect raised again).
#include "ClientUnderTest.h"
#include "CuttingProxy.h"
#include "ServerControl.h"
#include "ServerProcess.h"
#include "SharedServer.h"

#include <memory>

namespace faults {
namespace {

class ClientFaults : public dgx::test::SharedServer<ClientFaults, ClientUnderTest> {
protected:
    void SetUp() override
    {
        ClientUnderTest::SetUp();
        if (!server_->Running()) server_->Restart();
        proxy_ = std::make_unique<CuttingProxy>(server_->Host(), server_->Port());
        host = server_->Host();
        port = server_->Port();
    }
    void TearDown() override
    {
        ClientUnderTest::TearDown();
        proxy_.reset();
    }

    // The branch dataset loaded once, as the screen has it before the fault.
    std::vector<std::string> LoadedBranch()
    {
        EXPECT_TRUE(Load(branch, "getVd_Filial", {pf::Variant("0003")}).loaded);
        EXPECT_EQ(branch.Value("CDFILIAL"), "0003");
        return branch.Snapshot();
    }

    std::unique_ptr<CuttingProxy> proxy_;
    DataSet branch{"cdsVd_Filial", kBranchFields};
    DataSet clients{"cdsCliePesq", kClientFields};
};

TEST_F(ClientFaults, AServerThatIsNotRunningIsToldOnceAndTheCallWorksOnceItIsBack)
{
    const auto before = LoadedBranch();
    net.Close();
    server_->Kill();
    const int opensBefore = beforeConnect;
    ExpectRefused(Load(branch, "getVd_Filial", {pf::Variant("0004")}), branch, before, Where());
    EXPECT_EQ(beforeConnect, opensBefore + 1);
    EXPECT_FALSE(net.Connected());

    server_->Restart();
    EXPECT_TRUE(Load(branch, "getVd_Filial", {pf::Variant("0004")}).loaded);
    EXPECT_EQ(branch.Value("CDFILIAL"), "0004");
    EXPECT_EQ(beforeConnect, opensBefore + 2);
}

TEST_F(ClientFaults, AServerKilledBetweenTwoCallsIsToldAndTheNextOpeningReadsHostAndPortAnew)
{
    const auto before = LoadedBranch();
    ASSERT_TRUE(net.Connected());
    server_->Kill();
    ExpectRefused(Load(branch, "getVd_Filial", {pf::Variant("0005")}), branch, before, Where());

    // Meanwhile the settings point elsewhere: the reopening goes where BeforeConnect says now.
    server_->Restart();
    port = proxy_->Port();
    const int opensBefore = beforeConnect;
    EXPECT_TRUE(Load(branch, "getVd_Filial", {pf::Variant("0005")}).loaded);
    EXPECT_EQ(branch.Value("CDFILIAL"), "0005");
    EXPECT_EQ(beforeConnect, opensBefore + 1);
    EXPECT_EQ(proxy_->Connections(), 1);
    EXPECT_EQ(proxy_->Calls("getVd_Filial"), 1);
}

TEST_F(ClientFaults, AReplyCutShortIsToldTheCallIsNotRepeatedAndTheNextCallWorks)
{
    port = proxy_->Port();
    ASSERT_TRUE(Load(clients, "GetCliePesq").loaded);
    ASSERT_GT(clients.cds.RecordCount(), 1000);
    clients.cds.SetRecNo(7);
    const auto before = clients.Snapshot();
    const int opensBefore = beforeConnect;

    // The client list is far longer than what gets through.
    proxy_->CutNextReplyAfter(1000);
    ExpectRefused(Load(clients, "GetCliePesq"), clients, before, Where());
    EXPECT_NE(clients.Snapshot().size(), 0u);
    EXPECT_EQ(proxy_->Calls("GetCliePesq"), 2) << "the failed call went out once";
    EXPECT_FALSE(net.Connected());

    EXPECT_TRUE(Load(clients, "GetCliePesq").loaded);
    EXPECT_EQ(clients.cds.RecNo(), 1);
    EXPECT_EQ(proxy_->Calls("GetCliePesq"), 3);
    EXPECT_EQ(beforeConnect, opensBefore + 1);
}

// A balancer whose chosen server has just died drops a new connection before the open is
// answered: the opening is made again on a new connection, and the call goes out once.
TEST_F(ClientFaults, AnOpeningDroppedBeforeItsAnswerIsMadeAgainAndTheCallGoesOutOnce)
{
    LoadedBranch();
    net.Close();
    port = proxy_->Port();
    proxy_->CutNextReplyAfter(0);
    EXPECT_TRUE(Load(branch, "getVd_Filial", {pf::Variant("0008")}).loaded);
    EXPECT_EQ(branch.Value("CDFILIAL"), "0008");
    EXPECT_EQ(proxy_->Connections(), 2);
    EXPECT_EQ(proxy_->Calls("getVd_Filial"), 1);
}

// Resumes a stopped server whatever the test's end.
struct Resumer {
    dgx::test::ServerProcess& server;
    ~Resumer() { Resume(server); }
};

TEST_F(ClientFaults, AHungServerEndsTheCallAtItsTimeoutAndTheNextCallWorksOnceItAnswers)
{
    qputenv("DGX_CALL_TIMEOUT_MS", "700");
    port = proxy_->Port();
    const auto before = LoadedBranch();
    {
        Pause(*server_);
        Resumer resume{*server_};
        const Outcome hung = Load(branch, "getVd_Filial", {pf::Variant("0006")});
        ExpectRefused(hung, branch, before, Where());
        EXPECT_NE(hung.Message().find("0,7 segundo"), std::string::npos) << hung.Message();
        EXPECT_FALSE(net.Connected());
    }
    EXPECT_TRUE(Load(branch, "getVd_Filial", {pf::Variant("0006")}).loaded);
    EXPECT_EQ(branch.Value("CDFILIAL"), "0006");
    EXPECT_EQ(proxy_->Calls("getVd_Filial"), 3) << "the call that timed out went out once";
}

TEST_F(ClientFaults, AServerThatHangsWhileTheConnectionOpensIsToldOnce)
{
    qputenv("DGX_CALL_TIMEOUT_MS", "700");
    const auto before = LoadedBranch();
    net.Close();
    {
        Pause(*server_);
        Resumer resume{*server_};
        ExpectRefused(Load(branch, "getVd_Filial", {pf::Variant("0007")}), branch, before, Where());
        EXPECT_FALSE(net.Connected());
    }
    EXPECT_TRUE(Load(branch, "getVd_Filial", {pf::Variant("0007")}).loaded);
    EXPECT_EQ(branch.Value("CDFILIAL"), "0007");
}

}  // namespace
}  // namespace faults
