#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

// Plain blocking sockets on loopback for the tests' own peers.
namespace faults {

// A listening socket on 127.0.0.1 and a free port (written to port). Throws on failure.
int ListenOnLoopback(std::uint16_t& port);
// A connected socket, or -1.
int ConnectTo(const std::string& host, std::uint16_t port);
// False when the peer has gone.
bool SendAll(int fd, const char* data, std::size_t size);

}  // namespace faults
