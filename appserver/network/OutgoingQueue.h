#pragma once
#include <cstddef>
#include <deque>
#include <string>

namespace appserver {

// What a peer has not taken yet of our replies, frame by frame. Each frame (a whole reply or a
// piece of a long list) keeps its own block and frees it as soon as it has gone: one buffer
// grown to a long list's size would copy it over and over while growing and then hold memory
// that could not go back to the system.
class OutgoingQueue {
public:
    bool Empty() const { return bytes_ == 0; }
    std::size_t Bytes() const { return bytes_; }
    void Push(const char* data, std::size_t size)
    {
        if (size == 0) return;
        frames_.emplace_back(data, size);
        bytes_ += size;
    }
    // The next bytes to send, in the first frame.
    const char* Front() const { return frames_.front().data() + frontAt_; }
    std::size_t FrontSize() const { return frames_.front().size() - frontAt_; }
    // size bytes of the first frame have gone (at most FrontSize()).
    void Consume(std::size_t size)
    {
        frontAt_ += size;
        bytes_ -= size;
        if (frontAt_ == frames_.front().size()) {
            frames_.pop_front();
            frontAt_ = 0;
        }
    }

private:
    std::deque<std::string> frames_;
    std::size_t frontAt_ = 0;
    std::size_t bytes_ = 0;
};

}  // namespace appserver
