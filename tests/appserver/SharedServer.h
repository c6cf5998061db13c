#pragma once
#include "ServerProcess.h"
#include "WireClient.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

// One server for all tests of a suite: starting one costs a seed. A suite passes extra
// arguments by defining its own static ServerArguments().
template <typename Suite>
class SharedServer : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        server_ = new dgx::test::ServerProcess;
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

    static inline dgx::test::ServerProcess* server_ = nullptr;
};
