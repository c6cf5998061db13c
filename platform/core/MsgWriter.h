#pragma once
#include <msgpack.hpp>

#include <cstdint>
#include <cstring>
#include <string>

// Writing MessagePack straight into the std::string that becomes the frame, through msgpack-c's
// packer.
namespace pf::wire::detail {

// Extension types of the protocol.
constexpr std::int8_t kExtNull = 1;  // no data
constexpr std::int8_t kExtDate = 2;  // 8 bytes: the day count as a big-endian IEEE 754 double

struct StringSink {
    std::string* out;
    void write(const char* data, std::size_t size) { out->append(data, size); }
};

using MsgPacker = msgpack::packer<StringSink>;

inline void BigEndianDouble(double value, char (&be)[8])
{
    std::uint64_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    for (int i = 7; i >= 0; --i, bits >>= 8) be[i] = static_cast<char>(bits & 0xff);
}

// msgpack-c writes a double without fraction as an integer, which would turn a Double variant
// into an Int on the other side; the protocol keeps every double a float 64.
template <typename Sink>
void PackFloat64(Sink& sink, double value)
{
    char be[9];
    be[0] = static_cast<char>(0xcb);
    BigEndianDouble(value, reinterpret_cast<char(&)[8]>(be[1]));
    sink.write(be, 9);
}

template <typename Packer>
void PackDateExt(Packer& pk, double days)
{
    char be[8];
    BigEndianDouble(days, be);
    pk.pack_ext(8, kExtDate);
    pk.pack_ext_body(be, 8);
}

inline double DateFromExt(std::string_view data)
{
    std::uint64_t bits = 0;
    for (unsigned char c : data) bits = (bits << 8) | c;
    double d;
    std::memcpy(&d, &bits, sizeof d);
    return d;
}

}  // namespace pf::wire::detail
