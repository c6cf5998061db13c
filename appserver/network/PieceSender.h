#pragma once
#include <cstdint>
#include <functional>
#include <stdexcept>
#include <string>

namespace appserver {

// How a method sends a long data packet in pieces while it is still reading the rows, to a
// client that takes them: the client decodes each piece as it comes, instead of waiting for
// the whole packet before it can begin.
struct PieceSender {
    std::function<void(std::string frame)> send;  // one whole frame, sent (or queued) at once
    std::uint32_t maxBytes = 0;                   // the pieces together, as for a whole reply
    bool valuesAfter = false;                     // the client takes values after the pieces (protocol 3)
};

// The pieces of one reply grew past PieceSender::maxBytes.
class ReplyTooLarge : public std::runtime_error {
public:
    ReplyTooLarge() : std::runtime_error("reply over max_frame_bytes") {}
};

}  // namespace appserver
