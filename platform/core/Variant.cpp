/*
 * Gives checked access to the value a Variant holds, and turns values into text. Each accessor
 * looks in value_ for its own type and ends in wrongKind, which throws, when another is there.
 * VarToStr chooses by kind(), reads through those accessors and hands numbers to FormatNumberTo.
 */
#include "core/Variant.h"

#include "core/Exceptions.h"
#include "core/Cp1252.h"
#include "core/DateUtils.h"

#include <charconv>
#include <cmath>
#include <cstdio>

namespace pf {

BlobContent::~BlobContent() = default;

const char* KindName(Variant::Kind kind)
{
    switch (kind) {
    case Variant::Kind::Empty: return "vazio";
    case Variant::Kind::Null: return "nulo";
    case Variant::Kind::Bool: return "lógico";
    case Variant::Kind::Int: return "inteiro";
    case Variant::Kind::Double: return "número";
    case Variant::Kind::Date: return "data";
    case Variant::Kind::Text: return "texto";
    case Variant::Kind::Bytes: return "binário";
    case Variant::Kind::Array: return "lista";
    }
    return "?";
}

namespace {
// KindName gives UTF-8 names with accents, so the message is put together first and converted
// once, whole.
[[noreturn]] void wrongKind(Variant::Kind have, Variant::Kind want)
{
    throw Exception(fromUtf8Lossy(std::string("Valor do tipo ") + KindName(have) +
                                  " usado como " + KindName(want) + "."));
}
}  // namespace

bool Variant::asBool() const
{
    if (auto p = std::get_if<bool>(&value_)) return *p;
    wrongKind(kind(), Kind::Bool);
}

std::int64_t Variant::asInt() const
{
    if (auto p = std::get_if<std::int64_t>(&value_)) return *p;
    wrongKind(kind(), Kind::Int);
}

// Widens where the other accessors are strict: an Int is converted, losing exactness beyond 2^53,
// and a Date gives its day count. The reverse does not hold, as asDate refuses a plain number.
double Variant::asDouble() const
{
    if (auto p = std::get_if<double>(&value_)) return *p;
    if (auto p = std::get_if<std::int64_t>(&value_)) return static_cast<double>(*p);
    if (auto p = std::get_if<DateTime>(&value_)) return p->days;
    wrongKind(kind(), Kind::Double);
}

DateTime Variant::asDate() const
{
    if (auto p = std::get_if<DateTime>(&value_)) return *p;
    wrongKind(kind(), Kind::Date);
}

// The reference is to the text inside this Variant, so it lasts only as long as that value does.
const std::string& Variant::asText() const
{
    if (auto p = std::get_if<std::string>(&value_)) return *p;
    wrongKind(kind(), Kind::Text);
}

const Blob& Variant::asBytes() const
{
    if (auto p = std::get_if<Blob>(&value_)) return *p;
    wrongKind(kind(), Kind::Bytes);
}

const std::vector<Variant>& Variant::asArray() const
{
    if (auto p = std::get_if<std::vector<Variant>>(&value_)) return *p;
    wrongKind(kind(), Kind::Array);
}

std::vector<Variant>& Variant::asArray()
{
    if (auto p = std::get_if<std::vector<Variant>>(&value_)) return *p;
    wrongKind(kind(), Kind::Array);
}

// Writes no terminating zero: the returned end is what delimits the text, and out must have
// kNumberTextRoom characters.
char* FormatNumberTo(char* out, std::int64_t v)
{
    return std::to_chars(out, out + kNumberTextRoom, v).ptr;
}

char* FormatNumberTo(char* out, double d)
{
    // Whole values go out as integers, so 3.0 gives "3" and -0.0 gives "0"; the 1e15 bound keeps
    // the cast within int64 range.
    if (std::floor(d) == d && std::fabs(d) < 1e15) return FormatNumberTo(out, static_cast<std::int64_t>(d));
    // Six decimals, as printf's "%f" gives them, without the zeros at the end.
    const auto [end, ec] = std::to_chars(out, out + kNumberTextRoom, d, std::chars_format::fixed, 6);
    if (ec != std::errc()) return out + std::snprintf(out, kNumberTextRoom, "%f", d);  // inf, nan
    // 2.5 arrives as "2.500000" and leaves as "2.5"; only the end moves back, the zeros stay in
    // the buffer.
    char* last = end;
    while (last > out && last[-1] == '0') --last;
    return last;
}

std::string VarToStr(const Variant& v)
{
    switch (v.kind()) {
    // Both give empty text, so the result cannot tell them from an empty Text.
    case Variant::Kind::Empty:
    case Variant::Kind::Null: return {};
    case Variant::Kind::Bool: return v.asBool() ? "True" : "False";
    case Variant::Kind::Int: {
        char buf[kNumberTextRoom];
        return std::string(buf, FormatNumberTo(buf, v.asInt()));
    }
    case Variant::Kind::Double: {
        char buf[kNumberTextRoom];
        return std::string(buf, FormatNumberTo(buf, v.asDouble()));
    }
    case Variant::Kind::Date: return FormatDate(v.asDate());
    case Variant::Kind::Text: return v.asText();
    case Variant::Kind::Bytes: return v.asBytes().bytes;
    case Variant::Kind::Array: throw Exception("Lista usada como texto.");
    }
    return {};
}

}  // namespace pf
