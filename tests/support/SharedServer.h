#pragma once
#include "ServerProcess.h"
#include "WireClient.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace dgx::test {

// One server for all tests of a suite: starting one costs a seed.
//
//   class Methods : public dgx::test::SharedServer<Methods> {
//   public:
//       static std::vector<std::string> ServerArguments() { return {"--max-frame-bytes", "1000"}; }
//   };
//
// A suite passes extra arguments by defining its own static ServerArguments(). A suite that
// must prepare something around the server defines its own static SetUpTestSuite() and
// TearDownTestSuite() and calls these from them: setup that the server needs (files, the
// environment it inherits) before SharedServer::SetUpTestSuite(), rows it adds to the
// server's database after. Base is the fixture the suite would derive from otherwise.
template <typename Suite, typename Base = ::testing::Test>
class SharedServer : public Base {
protected:
    static void SetUpTestSuite()
    {
        server_ = new ServerProcess;
        server_->AddArguments(Suite::ServerArguments());
        server_->Start();
    }
    static void TearDownTestSuite()
    {
        delete server_;
        server_ = nullptr;
    }
    static std::vector<std::string> ServerArguments() { return {}; }

    static std::unique_ptr<WireClient> Connect()
    {
        return std::make_unique<WireClient>(server_->Host(), server_->Port());
    }
    static std::unique_ptr<WireClient> OpenClient()
    {
        auto client = Connect();
        EXPECT_TRUE(client->Open().ok);
        return client;
    }

    static inline ServerProcess* server_ = nullptr;
};

}  // namespace dgx::test
