#include "midtier/TSocketConnection.h"

#include "core/Cp1252.h"
#include "components/Layout.h"
#include "midtier/LinkInterrupt.h"
#include "midtier/SocketLink.h"
#include "midtier/TlsChannel.h"

#include <QDeadlineTimer>

namespace pf {
namespace {

// Openings dropped before their answer, tried within one call's time.
constexpr int kOpenAttempts = 3;

}  // namespace

// The plain link of the loopback or the encrypted one, behind the same two operations.
struct TSocketConnection::Link {
    std::unique_ptr<link::SocketLink> plain;
    std::unique_ptr<link::TlsChannel> tls;

    Link(const std::string& host, int port, int timeoutMs, const LinkSecurity& security, link::Interrupt& interrupt)
    {
        if (security.tls) tls = link::OpenTlsChannel(host, port, security.caFile, timeoutMs, &interrupt);
        else plain = std::make_unique<link::SocketLink>(host, port, timeoutMs, &interrupt);
    }
    wire::Response Exchange(const std::string& payload, std::uint32_t maxFrame, const link::Where& where)
    {
        return tls ? tls->Exchange(payload, maxFrame, where) : plain->Exchange(payload, maxFrame, where);
    }
    bool Usable() { return tls ? tls->Usable() : plain->Usable(); }
};

TSocketConnection::TSocketConnection(TComponent* owner)
    : TComponent(owner), interrupt_(std::make_unique<link::Interrupt>())
{
}

// Destruction drops the link without events: the handlers' form may be going away too.
TSocketConnection::~TSocketConnection() = default;

void TSocketConnection::SetCallTimeoutMs(int ms)
{
    if (ms < 1) throw Exception(cp("O tempo limite de uma chamada deve ser de pelo menos 1 ms."));
    callTimeoutMs_ = ms;
}

void TSocketConnection::SetMaxFrameSize(std::uint32_t bytes)
{
    if (bytes < 1) throw Exception(cp("O tamanho máximo de mensagem deve ser de pelo menos 1 byte."));
    maxFrame_ = bytes;
}

bool TSocketConnection::Connected() const { return link_ != nullptr; }

void TSocketConnection::Interrupt() { interrupt_->Trigger(); }

void TSocketConnection::Open()
{
    if (link_) return;
    if (beforeConnect_) beforeConnect_(this);
    link::Where where{host_, port_, cp("abertura de '") + serverName_ + "'", callTimeoutMs_};
    if (interrupt_->Triggered()) link::Throw(link::Failure::Cancelled, where);
    if (host_.empty() || port_ < 1 || port_ > 65535) link::Throw(link::Failure::NotConfigured, where);
    try {
        // A secret goes only over an encrypted link.
        const std::string token = security_.tls ? security_.token : std::string();
        const std::string open = wire::EncodeRequest(wire::OpenRequest{serverName_, wire::kProtocolVersion, token});
        const QDeadlineTimer deadline(callTimeoutMs_);
        for (int attempt = 1;; ++attempt) {
            try {
                auto opened = std::make_unique<Link>(host_, port_, callTimeoutMs_, security_, *interrupt_);
                const wire::Response answer = opened->Exchange(open, maxFrame_, where);
                if (!answer.ok) link::Throw(link::Failure::Refused, where, answer.errorMessage);
                link_ = std::move(opened);
                break;
            } catch (const link::LinkError& e) {
                // A balancer takes the connection first and then finds a server for it; when the
                // one it chose has just died, it drops the new connection without an answer. No
                // call has gone out yet, so the opening is tried anew on another connection, which
                // the balancer sends elsewhere; the call under way then fails at most once.
                if (e.failure() != link::Failure::Closed || attempt >= kOpenAttempts || deadline.hasExpired() ||
                    interrupt_->Triggered())
                    throw;
            }
        }
    } catch (const Exception&) {
        // Whatever the shut socket made of it, the user cancelled.
        if (interrupt_->Triggered()) link::Throw(link::Failure::Cancelled, where);
        throw;
    }
}

void TSocketConnection::Close() { link_.reset(); }

void TSocketConnection::drop() { link_.reset(); }

Variant TSocketConnection::call(const std::string& method, std::vector<Arg>& args)
{
    if (interrupt_->Triggered())
        link::Throw(link::Failure::Cancelled, link::Where{host_, port_, cp("chamada de '") + method + "'", callTimeoutMs_});
    // A link the server closed while idle, or one holding bytes nobody asked for, is replaced
    // before anything is sent: the call itself still goes out only once.
    if (link_ && !link_->Usable()) drop();
    if (!link_) Open();
    if (!link_)
        link::Throw(link::Failure::Connect, link::Where{host_, port_, {}, callTimeoutMs_}, cp("conexão não aberta"));

    wire::CallRequest request;
    request.method = method;
    request.args.reserve(args.size());
    for (const Arg& a : args) request.args.push_back(a.Value());
    const link::Where where{host_, port_, cp("chamada de '") + method + "'", callTimeoutMs_};
    std::string payload;
    try {
        payload = wire::EncodeRequest(request);
    } catch (const wire::WireError& e) {
        link::Throw(link::Failure::TooLarge, where, e.message());
    }

    wire::Response answer;
    try {
        answer = link_->Exchange(payload, maxFrame_, where);
    } catch (...) {
        // Whatever came or will come on this link can no longer be matched to a call.
        drop();
        if (interrupt_->Triggered()) link::Throw(link::Failure::Cancelled, where);
        throw;
    }
    if (!answer.ok) throw Exception(answer.errorMessage);
    if (!answer.byRef.empty()) {
        if (answer.byRef.size() != args.size())
            link::Throw(link::Failure::Invalid, where,
                        std::to_string(answer.byRef.size()) + cp(" valores de retorno para ") +
                            std::to_string(args.size()) + cp(" argumentos"));
        for (std::size_t i = 0; i < args.size(); ++i)
            if (Variant* target = args[i].Target()) *target = std::move(answer.byRef[i]);
    }
    return std::move(answer.result);
}

Variant TAppServer::Call(const std::string& method, std::vector<Arg> args) { return connection_.call(method, args); }

void TSocketConnection::ReadProperty(std::string_view name, const QJsonValue& value, LayoutContext& ctx)
{
    if (name == "ServerName") SetServerName(ctx.Text(value));
    else if (name == "BeforeConnect") SetBeforeConnect(ctx.Handler<TNotifyEvent>(value));
    else TComponent::ReadProperty(name, value, ctx);
}

}  // namespace pf

using pf::TSocketConnection;
PF_REGISTER_CLASS(TSocketConnection)
