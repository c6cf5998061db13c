#pragma once
#include "database/Database.h"
#include "network/PieceSender.h"
#include "core/Wire.h"

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

namespace appserver {

// The remote data module DGX51200.rdmDevolucao: the four methods of the returns screen over
// one database connection of its own. One instance per worker thread; not shared.
class RdmDevolucao {
public:
    using Opener = std::function<std::unique_ptr<Connection>()>;
    static constexpr const char* kServerName = "DGX51200.rdmDevolucao";

    explicit RdmDevolucao(Opener open);
    ~RdmDevolucao();

    // Opens the connection and prepares the statements now rather than at the first call.
    void Connect();  // throws DbError

    // A call by method name. Unknown methods and wrong arguments are a failed response; a
    // database failure is the method's own refused reply [false, message]; otherwise the
    // reply is [true, data packet]. Given pieces, a long list or report goes out in pieces while it is
    // read, and the response returned ends them (packetRows).
    pf::wire::Response Call(const pf::wire::CallRequest& call, const PieceSender* pieces = nullptr);

    // Calls read a snapshot of the database shared with the calls before them while nothing
    // has been committed since it began, so each call sees every change committed before it.
    // A snapshot is held at most kSharedReadAge, so that the database's log can always be
    // checkpointed soon: the worker ends it then (EndSharedRead), idle or not.
    void EndSharedRead();
    static constexpr std::chrono::milliseconds kSharedReadAge{2};
    // When the snapshot held now is to end; none when none is held.
    std::optional<std::chrono::steady_clock::time_point> SharedReadEnds() const;

private:
    struct Method;
    struct Queries;
    Queries& Ready();
    void Drop();
    pf::wire::Response Run(const Method& method, const pf::wire::CallRequest& call, const PieceSender* pieces);

    Opener open_;
    std::unique_ptr<Connection> db_;
    std::unique_ptr<Queries> queries_;
    std::chrono::steady_clock::time_point sharedReadSince_;
    bool sharedRead_ = false;
};

}  // namespace appserver
