#pragma once
#include "core/Api.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <variant>
#include <vector>

namespace pf {

// A date-time value: days since 30/12/1899 (day 0), the fraction being the time of day.
struct DateTime {
    double days = 0.0;
    friend bool operator==(const DateTime&, const DateTime&) = default;
};

// What a receiver already made of a blob's bytes while they arrived, so that nobody has to
// decode them again (a data packet received in pieces). Its kinds live where they are decoded.
class PF_API BlobContent {
public:
    virtual ~BlobContent();
};

// Opaque bytes, such as an encoded data packet inside a server reply; or, instead of the bytes,
// their content already decoded.
struct Blob {
    Blob() = default;
    explicit Blob(std::string b) : bytes(std::move(b)) {}
    explicit Blob(std::shared_ptr<const BlobContent> c) : content(std::move(c)) {}
    std::string bytes;
    std::shared_ptr<const BlobContent> content;
    friend bool operator==(const Blob&, const Blob&) = default;
};

// A dynamically typed value: what hosts hand in, what server calls take and give back,
// what report parameters hold. Texts are Windows-1252 bytes.
class PF_API Variant {
public:
    enum class Kind { Empty, Null, Bool, Int, Double, Date, Text, Bytes, Array };
    struct NullTag { friend bool operator==(NullTag, NullTag) = default; };

    Variant() = default;
    Variant(bool v) : value_(v) {}
    Variant(int v) : value_(std::int64_t{v}) {}
    Variant(long v) : value_(std::int64_t{v}) {}
    Variant(long long v) : value_(static_cast<std::int64_t>(v)) {}
    Variant(double v) : value_(v) {}
    Variant(DateTime v) : value_(v) {}
    Variant(std::string v) : value_(std::move(v)) {}
    Variant(const char* v) : value_(std::string(v)) {}
    Variant(Blob v) : value_(std::move(v)) {}
    Variant(std::vector<Variant> v) : value_(std::move(v)) {}
    static Variant Null() { Variant v; v.value_ = NullTag{}; return v; }

    Kind kind() const { return static_cast<Kind>(value_.index()); }
    bool isEmpty() const { return kind() == Kind::Empty; }
    bool isNull() const { return kind() == Kind::Null; }

    // Typed access; throws pf::Exception naming the kinds when the value is of another kind.
    bool asBool() const;
    std::int64_t asInt() const;
    double asDouble() const;  // also from Int and Date
    DateTime asDate() const;
    const std::string& asText() const;
    const Blob& asBytes() const;
    const std::vector<Variant>& asArray() const;
    std::vector<Variant>& asArray();  // for taking items out of a value about to go

    friend bool operator==(const Variant&, const Variant&) = default;

private:
    std::variant<std::monostate, NullTag, bool, std::int64_t, double, DateTime, std::string, Blob,
                 std::vector<Variant>>
        value_;
};

PF_API const char* KindName(Variant::Kind kind);

// The standard variant-to-text conversion: a text unchanged, a whole number in decimal digits,
// empty and null as empty text, a Boolean as "True"/"False", a date as dd/mm/yyyy.
PF_API std::string VarToStr(const Variant& v);
// VarToStr's text of a number, written at out, which has room for kNumberTextRoom characters;
// returns its end. For a data packet's many numbers, without a string each.
inline constexpr std::size_t kNumberTextRoom = 330;  // "%f" of the largest double
PF_API char* FormatNumberTo(char* out, double d);
PF_API char* FormatNumberTo(char* out, std::int64_t v);

}  // namespace pf
