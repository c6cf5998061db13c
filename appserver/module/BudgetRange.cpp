#include "module/BudgetRange.h"

#include "core/Cp1252.h"

namespace appserver {
namespace {

// The part of a Windows-1252 text before its first byte above 0x7F: the same bytes in UTF-8.
std::string_view AsciiPart(std::string_view cp1252)
{
    std::size_t n = 0;
    while (n < cp1252.size() && static_cast<unsigned char>(cp1252[n]) < 0x80) ++n;
    return cp1252.substr(0, n);
}

// The weight of the UTF-8 character at `at`, which it steps past: its Windows-1252 byte, or
// 0x100 and more for a character Windows-1252 lacks (or a byte that is no UTF-8), ordered by
// its code point.
unsigned Weight(std::string_view utf8, std::size_t& at)
{
    const auto lead = static_cast<unsigned char>(utf8[at]);
    const std::size_t length = lead < 0xC0 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
    const std::string_view character = utf8.substr(at, length);
    at += character.size();
    if (lead < 0x80) return lead;
    if (const auto byte = pf::fromUtf8(character); byte && byte->size() == 1)
        return static_cast<unsigned char>((*byte)[0]);
    unsigned point = length == 1 ? lead : lead & (0x7Fu >> length);
    for (std::size_t i = 1; i < character.size(); ++i) point = point << 6 | (character[i] & 0x3F);
    return 0x100 + point;
}

}  // namespace

int CompareBudget(std::string_view utf8, std::string_view cp1252)
{
    // Numbers as the screen writes them convert whole; the weights are for any other.
    if (const auto text = pf::fromUtf8(utf8)) return std::string_view(*text).compare(cp1252);
    std::size_t at = 0, i = 0;
    while (at < utf8.size() && i < cp1252.size()) {
        const unsigned weight = Weight(utf8, at);
        const unsigned byte = static_cast<unsigned char>(cp1252[i++]);
        if (weight != byte) return weight < byte ? -1 : 1;
    }
    if (at < utf8.size()) return 1;
    return i < cp1252.size() ? -1 : 0;
}

BudgetRange::BudgetRange(std::optional<std::string> from, std::optional<std::string> to)
    : from_(std::move(from)), to_(std::move(to))
{
    // Every number from `from` on begins with the ASCII part of `from` or is greater than it
    // in both orders: ASCII weighs the same in both, and every other character more.
    if (from_) {
        const std::string_view ascii = AsciiPart(*from_);
        exact_ = ascii.size() == from_->size();
        if (!ascii.empty()) indexFrom_ = std::string(ascii);
    }
    // Every number up to `to` begins with the ASCII part of `to` or is smaller than it in both
    // orders, so it lies below that part with its last character raised by one.
    if (to_) {
        const std::string_view ascii = AsciiPart(*to_);
        if (ascii.size() == to_->size()) {
            indexTo_ = *to_;
        } else {
            exact_ = false;
            indexToIncluded_ = false;
            if (!ascii.empty()) {
                std::string below(ascii);
                if (below.back() < 0x7F) ++below.back();
                else below.replace(below.size() - 1, 1, "\xC2\x80");  // U+0080, the first after 0x7F
                indexTo_ = std::move(below);
            }
        }
    }
}

bool BudgetRange::Holds(std::string_view utf8) const
{
    return (!from_ || CompareBudget(utf8, *from_) >= 0) && (!to_ || CompareBudget(utf8, *to_) <= 0);
}

}  // namespace appserver
