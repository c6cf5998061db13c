// Servers started together on a fresh database: one creates and seeds it, the other finds it
// made, and both serve.
#include "ServerProcess.h"
#include "WireClient.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <thread>

namespace {

TEST(StartupRace, TwoServersStartedTogetherOnAFreshDatabaseBothServe)
{
    QTemporaryDir folder;
    const std::string shared = folder.filePath("shared.db").toStdString();
    dgx::test::ServerProcess first, second;
    for (auto* s : {&first, &second}) s->AddArguments({"--sqlite-path", shared});
    std::string failure;
    auto start = [&failure](dgx::test::ServerProcess& s) {
        try {
            s.Start();
        } catch (const std::exception& e) {
            failure = e.what();
        }
    };
    std::thread a(start, std::ref(first)), b(start, std::ref(second));
    a.join();
    b.join();
    ASSERT_TRUE(failure.empty()) << failure;
    for (auto* s : {&first, &second}) {
        WireClient client(s->Host(), s->Port());
        ASSERT_TRUE(client.Open().ok);
        EXPECT_EQ(AcceptedPacket(client.Call("getVd_Filial", {pf::Variant("0001")})).RowCount(), 1u);
    }
}

}  // namespace
