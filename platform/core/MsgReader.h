#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

// A strict forward reader over MessagePack bytes. It never allocates and never reads past the
// end: every length is checked against what is left before it is used. The codec decodes whole
// data packets with it, so each read is a few comparisons and a load.
namespace pf::wire::detail {

enum class MsgType { Nil, Bool, Int, Float, Str, Bin, Array, Map, Ext };

struct MsgExt {
    std::int8_t type;
    std::string_view data;
};

class MsgReader {
public:
    // fail is called with a Portuguese description of the fault and must throw.
    using FailFn = void (*)(const std::string& what, std::size_t position);
    MsgReader(std::string_view bytes, FailFn fail) : p_(bytes.data()), begin_(bytes.data()), end_(bytes.data() + bytes.size()), fail_(fail) {}

    bool AtEnd() const { return p_ == end_; }
    std::size_t Position() const { return static_cast<std::size_t>(p_ - begin_); }
    std::size_t Left() const { return static_cast<std::size_t>(end_ - p_); }

    MsgType Peek();
    // The two reads a data packet makes for nearly every value, inline.
    bool TryNil()
    {
        if (p_ != end_ && static_cast<std::uint8_t>(*p_) == 0xc0) {
            ++p_;
            return true;
        }
        return false;
    }
    // A str, if the next value is one (nothing is consumed otherwise).
    bool TryStr(std::string_view& out)
    {
        if (p_ == end_) return false;
        const auto b = static_cast<std::uint8_t>(*p_);
        std::size_t header, n;
        if (b >= 0xa0 && b <= 0xbf) { header = 1; n = b & 0x1f; }
        else if (b == 0xd9 && Left() >= 2) { header = 2; n = static_cast<std::uint8_t>(p_[1]); }
        else return trySlowStr(out);
        if (Left() - header < n) return trySlowStr(out);
        out = std::string_view(p_ + header, n);
        p_ += header + n;
        return true;
    }
    bool ReadBool();
    std::int64_t ReadInt();
    double ReadFloat();  // float 32 or float 64
    std::string_view ReadStr();
    std::string_view ReadBin();
    // The element count; refused when the bytes left could not hold that many elements.
    std::uint32_t ReadArray();
    MsgExt ReadExt();
    void ExpectEnd();

    [[noreturn]] void Fail(const std::string& what) const;
    [[noreturn]] void WrongType(const char* wanted);

private:
    bool trySlowStr(std::string_view& out);
    std::uint8_t byte();
    std::uint64_t be(std::size_t n);
    std::string_view take(std::size_t n);

    const char* p_;
    const char* begin_;
    const char* end_;
    FailFn fail_;
};

const char* MsgTypeName(MsgType type);

}  // namespace pf::wire::detail
