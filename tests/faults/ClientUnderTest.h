#pragma once
// The client side as the screen builds it: a TNetConnection with ThrowException false whose
// BeforeConnect reads host and port anew, and a client dataset loaded by the remote call
// (call, reply check, SetData), run as an event handler runs.
#include "core/Cp1252.h"
#include "core/Exceptions.h"
#include "forms/DialogTestHooks.h"
#include "midtier/TClientDataSet.h"
#include "utils/NetConnection.h"
#include "utils/ServerReply.h"

#include <QByteArray>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

namespace faults {

// The fields a dataset declares: name and size, all text.
using Layout = std::vector<std::pair<const char*, int>>;
inline const Layout kBranchFields = {{"CDFILIAL", 4}, {"NMFILIAL", 30}};
inline const Layout kClientFields = {
    {"IDMARCADO", 1}, {"NRINSJURCLIE", 20}, {"CDCLIENTE", 21}, {"NMCLIENTE", 50}, {"IDTPIJURCLIE", 1}};

class DataSet {
public:
    DataSet(const std::string& name, const Layout& layout)
    {
        cds.SetName(name);
        for (const auto& [field, size] : layout) {
            auto f = std::make_unique<pf::TStringField>(&cds);
            f->SetFieldName(field);
            f->SetSize(size);
            f->SetDataSet(&cds);
            fields_.push_back(std::move(f));
        }
    }
    ~DataSet()
    {
        for (auto& f : fields_) f->SetDataSet(nullptr);
    }
    // Everything the user could see of it: row count, current row and every value, in Windows-1252.
    std::vector<std::string> Snapshot()
    {
        std::vector<std::string> s = {std::to_string(cds.Active()), std::to_string(cds.RecordCount()),
                                      std::to_string(cds.RecNo())};
        const int at = cds.RecNo();
        for (cds.First(); !cds.Eof(); cds.Next())
            for (auto& f : fields_) s.push_back(f->AsString());
        if (at > 0) cds.SetRecNo(at);
        return s;
    }
    std::string Value(const char* field) const { return cds.FieldByName(field).AsString(); }

    pf::TClientDataSet cds;

private:
    std::vector<std::unique_ptr<pf::TStringField>> fields_;
};

// What one remote call came to for the user.
struct Outcome {
    bool loaded = false;
    std::vector<std::string> messages;  // shown or thrown, UTF-8
    std::string Message() const { return messages.empty() ? std::string() : messages.front(); }
};

class ClientUnderTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // An empty settings folder keeps the user's own client.ini out.
        qputenv("XDG_CONFIG_HOME", QByteArray::fromStdString(config_.path().toStdString()));
        qputenv("DGX_CALL_TIMEOUT_MS", "5000");
        pf::DialogTestHooks::Reset();
        pf::DialogTestHooks::Record();
        pf::DialogTestHooks::AnswerAll(pf::DialogAnswer{pf::mrOk, {}, false});
        net.SetName("netDevGerRel");
        net.SetServerName("DGX51200.rdmDevolucao");
        net.SetThrowException(false);
        net.SetBeforeConnect([this](pf::TComponent*) {
            ++beforeConnect;
            net.SetHost(host);
            net.SetPort(port);
        });
    }
    void TearDown() override
    {
        net.Close();
        pf::DialogTestHooks::Reset();
        unsetenv("DGX_CALL_TIMEOUT_MS");
    }

    // The remote call of the screen: a failure ends it like an event handler, by a message
    // the user sees, or by the exception that the event loop would report.
    Outcome Load(DataSet& target, const std::string& method, std::vector<pf::Arg> args = {})
    {
        const std::size_t shownBefore = pf::DialogTestHooks::Shown().size();
        Outcome o;
        try {
            target.cds.SetData(pf::CheckResultServ(net.AppServer().Call(method, std::move(args)), true, 0));
            o.loaded = true;
        } catch (const pf::EAbort&) {
        } catch (const pf::Exception& e) {
            o.messages.push_back(pf::toUtf8(e.message()));
        }
        const auto& shown = pf::DialogTestHooks::Shown();
        for (std::size_t i = shownBefore; i < shown.size(); ++i) o.messages.push_back(pf::toUtf8(shown[i].text));
        return o;
    }

    std::string Where() const { return host + ":" + std::to_string(port); }

    QTemporaryDir config_;
    pf::TNetConnection net;
    std::string host = "127.0.0.1";
    int port = 0;
    int beforeConnect = 0;
};

// A failed call: one clear message naming what it must name, and the dataset as it was.
inline void ExpectRefused(const Outcome& outcome, DataSet& dataset, const std::vector<std::string>& before,
                          const std::string& mentions)
{
    EXPECT_FALSE(outcome.loaded);
    EXPECT_EQ(outcome.messages.size(), 1u) << "one message, no more, no less";
    EXPECT_NE(outcome.Message().find(mentions), std::string::npos) << outcome.Message();
    EXPECT_EQ(dataset.Snapshot(), before) << "the dataset must stay as it was";
}

}  // namespace faults
