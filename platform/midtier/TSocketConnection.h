#pragma once
#include "core/Api.h"
#include "components/Component.h"
#include "core/Variant.h"
#include "core/Wire.h"

#include <concepts>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace pf {

namespace link {
class Interrupt;
}

// An argument of a late-bound call: a value, or (ByRef) a caller's variable that is sent with
// its value and afterwards takes the final value the server gives back.
class PF_API Arg {
public:
    template <class T>
        requires std::constructible_from<Variant, T>
    Arg(T&& value) : value_(std::forward<T>(value))
    {
    }
    const Variant& Value() const { return value_; }
    Variant* Target() const { return target_; }

private:
    friend Arg ByRef(Variant& variable);
    Variant value_;
    Variant* target_ = nullptr;
};

inline Arg ByRef(Variant& variable)
{
    Arg a(variable);
    a.target_ = &variable;
    return a;
}

class TSocketConnection;

// How a connection proves itself to a server beyond this machine and checks that server.
// tls false: the plain wire of the loopback; the token is then never sent.
struct LinkSecurity {
    bool tls = false;
    std::string caFile;  // PEM file of the authority that signed the server's certificate
    std::string token;   // the client's secret, sent on opening (Windows-1252); empty: none
};

// The late-bound server object of a connection: methods are called by name.
class PF_API TAppServer {
public:
    // Opens the connection first when it is closed or was dropped. Throws pf::Exception when
    // the server cannot be reached, does not answer in time, answers garbage or refuses the call
    // (with the server's own message). A failed call is never sent again by itself.
    Variant Call(const std::string& method, std::vector<Arg> args);

private:
    friend class TSocketConnection;
    explicit TAppServer(TSocketConnection& connection) : connection_(connection) {}
    TSocketConnection& connection_;
};

// A TCP connection to the application server, opened on a server object by its registered
// name. Every call blocks the calling thread until the whole reply has come or the call
// timeout has passed; no event loop runs meanwhile.
class PF_API TSocketConnection : public TComponent {
public:
    static constexpr int kDefaultCallTimeoutMs = 15000;

    explicit TSocketConnection(TComponent* owner = nullptr);
    ~TSocketConnection() override;

    const std::string& ServerName() const { return serverName_; }
    void SetServerName(const std::string& name) { serverName_ = name; }
    const std::string& Host() const { return host_; }
    void SetHost(const std::string& host) { host_ = host; }
    int Port() const { return port_; }
    void SetPort(int port) { port_ = port; }
    int CallTimeoutMs() const { return callTimeoutMs_; }
    void SetCallTimeoutMs(int ms);  // at least 1
    std::uint32_t MaxFrameSize() const { return maxFrame_; }
    void SetMaxFrameSize(std::uint32_t bytes);  // at least 1
    // Taken at the next opening.
    void SetSecurity(LinkSecurity security) { security_ = std::move(security); }

    // Raises BeforeConnect (where host and port are usually set), connects and opens the
    // server object. Throws pf::Exception naming host and port when it cannot.
    virtual void Open();
    void Close();
    bool Connected() const;

    // Ends, from any thread, the opening or call under way on this connection in another one:
    // its socket is shut down, so the blocked call returns at once and throws the message of a
    // cancelled operation. For a connection that a worker thread uses and another thread gives
    // up on: the connection stays cancelled, and every later opening or call fails the same way.
    // The only member that may be called while another thread uses the connection.
    void Interrupt();

    const TNotifyEvent& BeforeConnect() const { return beforeConnect_; }
    void SetBeforeConnect(TNotifyEvent e) { beforeConnect_ = std::move(e); }

    TAppServer& AppServer() { return appServer_; }

    void ReadProperty(std::string_view name, const QJsonValue& value, LayoutContext& ctx) override;

private:
    friend class TAppServer;
    struct Link;
    Variant call(const std::string& method, std::vector<Arg>& args);
    void drop();

    std::string serverName_;
    std::string host_;
    int port_ = 0;
    int callTimeoutMs_ = kDefaultCallTimeoutMs;
    std::uint32_t maxFrame_ = wire::kDefaultMaxFrame;
    LinkSecurity security_;
    TNotifyEvent beforeConnect_;
    // Before the link: the link's sockets tell it when they close.
    std::unique_ptr<link::Interrupt> interrupt_;
    std::unique_ptr<Link> link_;
    TAppServer appServer_{*this};
};

}  // namespace pf
