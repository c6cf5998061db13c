/*
 * Builds MessagePack bytes item by item in one buffer through chained calls, and renders bytes as
 * hex text for comparison. Container calls write a header alone, so array(3) followed by two items
 * passes unnoticed here and gives a deliberately broken message. bytes() copies what has been
 * written so far and leaves the buffer as it is.
 */
#pragma once
#include <msgpack.hpp>

#include <cstring>
#include <string>

// Hand-built MessagePack for inputs that our own writers refuse to produce.
namespace codec_test {

class MsgBytes {
public:
    MsgBytes() : pk_(buf_) {}
    MsgBytes& array(uint32_t n) { pk_.pack_array(n); return *this; }
    MsgBytes& i(long long v) { pk_.pack_int64(v); return *this; }
    MsgBytes& u64(unsigned long long v) { pk_.pack_uint64(v); return *this; }
    // Always a float 64: msgpack-c's pack_double writes whole numbers as integers.
    MsgBytes& d(double v)
    {
        uint64_t bits;
        std::memcpy(&bits, &v, sizeof bits);
        char be[9] = {static_cast<char>(0xcb)};
        // Fills the number from its low byte at be[8] up to be[1], which gives big-endian order:
        // 2.0 becomes cb 40 00 00 00 00 00 00 00.
        for (int i = 8; i >= 1; --i, bits >>= 8) be[i] = static_cast<char>(bits & 0xff);
        buf_.write(be, 9);
        return *this;
    }
    MsgBytes& nil() { pk_.pack_nil(); return *this; }
    MsgBytes& b(bool v) { v ? pk_.pack_true() : pk_.pack_false(); return *this; }
    MsgBytes& str(const std::string& s)
    {
        pk_.pack_str(static_cast<uint32_t>(s.size()));
        pk_.pack_str_body(s.data(), static_cast<uint32_t>(s.size()));
        return *this;
    }
    MsgBytes& map(uint32_t n) { pk_.pack_map(n); return *this; }
    MsgBytes& ext(int8_t type, const std::string& data)
    {
        pk_.pack_ext(data.size(), type);
        pk_.pack_ext_body(data.data(), static_cast<uint32_t>(data.size()));
        return *this;
    }
    MsgBytes& raw(const std::string& bytes) { buf_.write(bytes.data(), bytes.size()); return *this; }
    std::string bytes() const { return std::string(buf_.data(), buf_.size()); }

private:
    msgpack::sbuffer buf_;
    msgpack::packer<msgpack::sbuffer> pk_;
};

inline std::string hex(const std::string& bytes)
{
    static const char* digits = "0123456789abcdef";
    std::string out;
    // The unsigned type matters: with a signed char, a byte such as 0xcb would shift to a negative
    // index into digits.
    for (unsigned char c : bytes) {
        if (!out.empty()) out += ' ';
        out += digits[c >> 4];
        out += digits[c & 15];
    }
    return out;
}

}  // namespace codec_test
