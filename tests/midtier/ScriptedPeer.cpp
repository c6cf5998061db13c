/*
 * Plays the server end of the wire protocol over loopback TCP, with behaviour chosen by the called
 * method's name. One thread accepts connections and starts another for each; that one feeds
 * received bytes to a frame reader and passes each whole request to answer(). The test thread
 * reads the counters meanwhile, so they are atomics or guarded by the mutex. Waiting is done in 20
 * ms polls, so that the loops notice the stop flag the destructor sets before it joins the
 * threads.
 */
#include "ScriptedPeer.h"

#include "core/Cp1252.h"
#include "core/DataPacket.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <stdexcept>

using namespace pf;
using namespace pf::wire;

namespace codec_test {
namespace {

// send may take only part of the bytes, hence the loop. MSG_NOSIGNAL makes writing to a closed
// connection return an error instead of raising SIGPIPE, which would end the test process; the
// rest is then dropped.
void sendAll(int fd, const std::string& bytes)
{
    std::size_t sent = 0;
    while (sent < bytes.size()) {
        const ssize_t n = ::send(fd, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
        if (n <= 0) return;
        sent += static_cast<std::size_t>(n);
    }
}

// Waits for input on fd up to ms; false on timeout.
bool readable(int fd, int ms)
{
    pollfd p{fd, POLLIN, 0};
    return ::poll(&p, 1, ms) > 0;
}

std::string reply(const Response& r) { return Frame(EncodeResponse(r)); }

}  // namespace

ScriptedPeer::ScriptedPeer()
{
    listenFd_ = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // Port 0 lets the system pick a free port, which getsockname reads back after the bind.
    addr.sin_port = 0;
    if (::bind(listenFd_, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 || ::listen(listenFd_, 8) != 0)
        throw std::runtime_error("scripted peer: cannot listen on loopback");
    socklen_t len = sizeof addr;
    ::getsockname(listenFd_, reinterpret_cast<sockaddr*>(&addr), &len);
    port_ = ntohs(addr.sin_port);
    // Started last, because the thread uses listenFd_ at once.
    acceptor_ = std::thread([this] { acceptLoop(); });
}

// The acceptor is joined first because it alone appends to threads_; after that the vector can be
// walked without a lock. A connection busy with "late" sleeps without looking at the flag, so this
// may wait up to lateMs.
ScriptedPeer::~ScriptedPeer()
{
    stop_ = true;
    acceptor_.join();
    for (auto& t : threads_) t.join();
    ::close(listenFd_);
}

// Looks up with find, so asking about a method that was not called gives 0 and adds no entry.
int ScriptedPeer::Calls(const std::string& method) const
{
    std::lock_guard lock(mutex_);
    auto it = calls_.find(method);
    return it == calls_.end() ? 0 : it->second;
}

void ScriptedPeer::acceptLoop()
{
    while (!stop_) {
        if (!readable(listenFd_, 20)) continue;
        const int fd = ::accept(listenFd_, nullptr, nullptr);
        if (fd < 0) continue;
        ++connections_;
        threads_.emplace_back([this, fd] {
            serve(fd);
            ::close(fd);
        });
    }
}

// The reader lives as long as the connection, since a frame may arrive over several receives. One
// receive may also hold several requests, so the inner loop drains it before waiting again.
void ScriptedPeer::serve(int fd)
{
    FrameReader reader;
    char buf[65536];
    while (!stop_) {
        if (!readable(fd, 20)) continue;
        const ssize_t n = ::recv(fd, buf, sizeof buf, 0);
        if (n <= 0) return;
        reader.Feed(buf, static_cast<std::size_t>(n));
        while (auto payload = reader.Next())
            if (!answer(fd, DecodeRequest(*payload))) return;
    }
}

// False when the connection is to end.
bool ScriptedPeer::answer(int fd, const Request& request)
{
    if (const auto* open = std::get_if<OpenRequest>(&request)) {
        ++opens_;
        if (open->serverName == acceptedServer) {
            sendAll(fd, reply(Response{}));
        } else {
            Response refused;
            refused.ok = false;
            refused.errorMessage = cp("Objeto '") + open->serverName + cp("' não registrado.");
            sendAll(fd, reply(refused));
        }
        // A refused open keeps the connection, so the client can send another open on it.
        return true;
    }
    const auto& call = std::get<CallRequest>(request);
    {
        std::lock_guard lock(mutex_);
        // Counted before any reply goes out, so a client that has its answer already finds the
        // call in Calls().
        ++calls_[call.method];
    }
    Response echo;
    echo.result = Variant(call.args);
    for (const Variant& a : call.args)
        echo.byRef.push_back(a.kind() == Variant::Kind::Text ? Variant(a.asText() + "!") : a);

    const std::string& m = call.method;
    if (m == "echo") {
        sendAll(fd, reply(echo));
    } else if (m == "fail") {
        Response failed;
        failed.ok = false;
        failed.errorMessage = "Falha no servidor.";
        sendAll(fd, reply(failed));
    } else if (m == "hang") {
        // Nothing is sent; the connection stays until the client gives up on it.
        while (!stop_ && !readable(fd, 20)) {
        }
        // A close by the client also makes the socket readable, so either that or further bytes
        // end the wait.
        return false;
    } else if (m == "late") {
        std::this_thread::sleep_for(std::chrono::milliseconds(lateMs));
        sendAll(fd, reply(echo));
    } else if (m == "closeMid") {
        const std::string whole = reply(echo);
        // A reply of 40 bytes stops after 20, so the stream ends inside a frame.
        sendAll(fd, whole.substr(0, whole.size() / 2));
        return false;
    } else if (m == "garbage") {
        sendAll(fd, Frame("\xc1 nada disso"));
    } else if (m == "oversized") {
        sendAll(fd, std::string("\x7f\xff\xff\xff", 4));
    } else if (m.rfind("pieces", 0) == 0) {
        // Only the exact name "pieces" takes its row count from the first argument; the variants
        // that share the prefix send 20.
        const int rows = m == "pieces" && !call.args.empty() ? static_cast<int>(call.args[0].asInt()) : 20;
        PacketWriter w = PacketWriter::InPieces({{"CDCLIENTE", FieldType::String, 6}, {"NMCLIENTE", FieldType::String, 40}},
                                                kPieceHeadroom);
        sendAll(fd, PacketStartFrame(w.Fields()));
        int sentRows = 0;
        for (int r = 0; r < rows; ++r) {
            w.AddText(std::to_string(100000 + r));
            w.AddText("Cliente " + std::to_string(r) + " \xc3\xa7");  // UTF-8 of a c-cedilla
            // With 20 rows, pieces leave after rows 7, 14 and 20, the last holding 6. With 0 rows
            // there is no piece, only the start frame and the end.
            if ((r + 1) % 7 == 0 || r + 1 == rows) {
                std::string piece = w.TakePiece();
                // The cut is made before framing, so the frame is whole and only its content ends
                // early.
                if (m == "piecesCut") piece.resize(piece.size() - 3);
                sendAll(fd, PacketPieceFrame(std::move(piece)));
                sentRows = r + 1;
                // Apart, so that the client meets frames cut across its receives.
                std::this_thread::sleep_for(std::chrono::milliseconds(2));
            }
            // Comes after the second piece, in place of the response that would give the row
            // count.
            if (m == "piecesRefused" && sentRows == 14) {
                Response refused;
                refused.result = Variant(std::vector<Variant>{Variant(false), Variant(cp("Falha ao ler os clientes."))});
                sendAll(fd, reply(refused));
                return true;
            }
        }
        Response end;
        end.packetRows = static_cast<std::uint32_t>(m == "piecesMiscount" ? rows + 1 : rows);
        sendAll(fd, reply(end));
    } else if (m == "twice") {
        // Both replies go out as one buffer, so the client may receive them together.
        sendAll(fd, reply(echo) + reply(echo));
    } else {
        Response unknown;
        unknown.ok = false;
        unknown.errorMessage = cp("Método '") + m + cp("' inexistente.");
        sendAll(fd, reply(unknown));
    }
    return true;
}

}  // namespace codec_test
