/*
 * Decodes MessagePack values one at a time from a byte range, moving p_ towards end_. Peek
 * classifies the lead byte without consuming it; the typed reads check that class, then take the
 * lead byte and its payload through byte, be and take, which refuse to run past the end. Texts,
 * binaries and extension payloads come back as views into the input, so they last only as long as
 * those bytes. Every error goes through Fail, which does not return.
 */
#include "core/MsgReader.h"

#include "core/Cp1252.h"

#include <cstring>
#include <stdexcept>

namespace pf::wire::detail {

const char* MsgTypeName(MsgType type)
{
    switch (type) {
    case MsgType::Nil: return "nulo";
    case MsgType::Bool: return "lógico";
    case MsgType::Int: return "inteiro";
    case MsgType::Float: return "número";
    case MsgType::Str: return "texto";
    case MsgType::Bin: return "binário";
    case MsgType::Array: return "lista";
    case MsgType::Map: return "mapa";
    case MsgType::Ext: return "extensão";
    }
    return "?";
}

// fail_ is expected to throw; the logic_error stops a handler that returns, since callers go on as
// if the bad input had been refused.
void MsgReader::Fail(const std::string& what) const
{
    fail_(what, Position());
    throw std::logic_error("MsgReader fail function returned");
}

// Call it while the lead byte is still unconsumed, as Peek reads the found type from there. At the
// end of the data, or on an invalid byte, Peek's own error is raised instead.
void MsgReader::WrongType(const char* wanted)
{
    Fail(cp("esperado ") + cp(wanted) + ", encontrado " + cp(MsgTypeName(Peek())));
}

std::uint8_t MsgReader::byte()
{
    if (p_ == end_) Fail(cp("dados terminam antes do fim da mensagem"));
    return static_cast<std::uint8_t>(*p_++);
}

// Big-endian, as MessagePack stores its numbers: bytes 0x01 0x2c give (1 << 8) | 0x2c = 300.
std::uint64_t MsgReader::be(std::size_t n)
{
    if (Left() < n) Fail(cp("dados terminam antes do fim da mensagem"));
    std::uint64_t v = 0;
    for (std::size_t i = 0; i < n; ++i) v = (v << 8) | static_cast<std::uint8_t>(p_[i]);
    p_ += n;
    return v;
}

std::string_view MsgReader::take(std::size_t n)
{
    // Comparing n with what is left, rather than moving p_ first, keeps a huge announced length
    // from overflowing the pointer.
    if (Left() < n) Fail(cp("dados terminam antes do fim da mensagem"));
    std::string_view s(p_, n);
    p_ += n;
    return s;
}

MsgType MsgReader::Peek()
{
    if (p_ == end_) Fail(cp("dados terminam antes do fim da mensagem"));
    const auto b = static_cast<std::uint8_t>(*p_);
    // The one-byte integers sit at both ends of the range; with them gone, the ascending tests
    // below need only an upper bound.
    if (b <= 0x7f || b >= 0xe0) return MsgType::Int;
    if (b <= 0x8f) return MsgType::Map;
    if (b <= 0x9f) return MsgType::Array;
    if (b <= 0xbf) return MsgType::Str;
    switch (b) {
    case 0xc0: return MsgType::Nil;
    case 0xc2: case 0xc3: return MsgType::Bool;
    case 0xc4: case 0xc5: case 0xc6: return MsgType::Bin;
    case 0xc7: case 0xc8: case 0xc9: return MsgType::Ext;
    case 0xca: case 0xcb: return MsgType::Float;
    case 0xcc: case 0xcd: case 0xce: case 0xcf: return MsgType::Int;
    case 0xd0: case 0xd1: case 0xd2: case 0xd3: return MsgType::Int;
    case 0xd4: case 0xd5: case 0xd6: case 0xd7: case 0xd8: return MsgType::Ext;
    case 0xd9: case 0xda: case 0xdb: return MsgType::Str;
    case 0xdc: case 0xdd: return MsgType::Array;
    case 0xde: case 0xdf: return MsgType::Map;
    default: break;
    }
    // Only 0xc1, which MessagePack never assigns, gets here.
    Fail(cp("byte de tipo inválido"));
}

bool MsgReader::trySlowStr(std::string_view& out)
{
    // Nothing is consumed on false, so the caller can still read the value as another type.
    if (Peek() != MsgType::Str) return false;
    out = ReadStr();  // the long forms, and the cut ones, which fail there
    return true;
}

bool MsgReader::ReadBool()
{
    if (Peek() != MsgType::Bool) WrongType("lógico");
    return byte() == 0xc3;
}

std::int64_t MsgReader::ReadInt()
{
    if (Peek() != MsgType::Int) WrongType("inteiro");
    const std::uint8_t b = byte();
    if (b <= 0x7f) return b;
    // The byte is its own value in two's complement: 0xff is -1, 0xe0 is -32.
    if (b >= 0xe0) return static_cast<std::int8_t>(b);
    switch (b) {
    case 0xcc: return static_cast<std::int64_t>(be(1));
    case 0xcd: return static_cast<std::int64_t>(be(2));
    case 0xce: return static_cast<std::int64_t>(be(4));
    case 0xcf: {
        const std::uint64_t v = be(8);
        if (v > static_cast<std::uint64_t>(INT64_MAX)) Fail(cp("inteiro acima do limite de 64 bits com sinal"));
        return static_cast<std::int64_t>(v);
    }
    // Narrowing to the stored width first brings back the sign: 0xff38 read as 16 bits is -200,
    // not 65336.
    case 0xd0: return static_cast<std::int8_t>(be(1));
    case 0xd1: return static_cast<std::int16_t>(be(2));
    case 0xd2: return static_cast<std::int32_t>(be(4));
    default: return static_cast<std::int64_t>(be(8));
    }
}

double MsgReader::ReadFloat()
{
    if (Peek() != MsgType::Float) WrongType("número");
    if (byte() == 0xca) {
        // be has already put the bits in host order, so they are copied unchanged into the float.
        const auto bits = static_cast<std::uint32_t>(be(4));
        float f;
        std::memcpy(&f, &bits, sizeof f);
        return f;
    }
    const std::uint64_t bits = be(8);
    double d;
    std::memcpy(&d, &bits, sizeof d);
    return d;
}

std::string_view MsgReader::ReadStr()
{
    if (p_ == end_) Fail(cp("dados terminam antes do fim da mensagem"));
    const auto b = static_cast<std::uint8_t>(*p_);
    if (b >= 0xa0 && b <= 0xbf) {
        ++p_;
        // The low five bits are the length: 0xa3 announces 3 bytes.
        return take(b & 0x1f);
    }
    switch (b) {
    case 0xd9: ++p_; return take(be(1));
    case 0xda: ++p_; return take(be(2));
    case 0xdb: ++p_; return take(be(4));
    default: WrongType("texto");
    }
}

std::string_view MsgReader::ReadBin()
{
    if (Peek() != MsgType::Bin) WrongType("binário");
    switch (byte()) {
    case 0xc4: return take(be(1));
    case 0xc5: return take(be(2));
    default: return take(be(4));
    }
}

std::uint32_t MsgReader::ReadArray()
{
    if (Peek() != MsgType::Array) WrongType("lista");
    const std::uint8_t b = byte();
    std::uint64_t n = 0;
    if (b <= 0x9f) n = b & 0x0f;
    else if (b == 0xdc) n = be(2);
    else n = be(4);
    // Every element takes at least one byte: a count beyond that is a lie, refused before anyone
    // reserves room for it.
    if (n > Left()) Fail(cp("lista anuncia mais elementos do que os dados contêm"));
    // The count came from at most four bytes, so the cast loses nothing.
    return static_cast<std::uint32_t>(n);
}

MsgExt MsgReader::ReadExt()
{
    if (Peek() != MsgType::Ext) WrongType("extensão");
    const std::uint8_t b = byte();
    std::size_t n = 0;
    switch (b) {
    case 0xd4: n = 1; break;
    case 0xd5: n = 2; break;
    case 0xd6: n = 4; break;
    case 0xd7: n = 8; break;
    case 0xd8: n = 16; break;
    case 0xc7: n = be(1); break;
    case 0xc8: n = be(2); break;
    default: n = be(4); break;
    }
    // The type byte stands between the length and the payload, and n does not count it.
    const auto type = static_cast<std::int8_t>(byte());
    return {type, take(n)};
}

void MsgReader::ExpectEnd()
{
    if (!AtEnd()) Fail(cp("bytes a mais depois do fim da mensagem"));
}

}  // namespace pf::wire::detail
