#pragma once
#include <cstdint>
#include <initializer_list>
#include <type_traits>

namespace pf {

// A small set of flags of one enumeration whose values are distinct bits (the shift state,
// font styles).
template <class E>
class TSet {
public:
    using Bits = std::underlying_type_t<E>;
    constexpr TSet() = default;
    constexpr TSet(E flag) : bits_(static_cast<Bits>(flag)) {}
    constexpr TSet(std::initializer_list<E> flags)
    {
        for (E f : flags) bits_ = static_cast<Bits>(bits_ | static_cast<Bits>(f));
    }
    constexpr bool Contains(E flag) const { return (bits_ & static_cast<Bits>(flag)) != 0; }
    constexpr void Include(E flag) { bits_ = static_cast<Bits>(bits_ | static_cast<Bits>(flag)); }
    constexpr Bits Value() const { return bits_; }
    friend constexpr bool operator==(TSet, TSet) = default;

private:
    Bits bits_ = 0;
};

}  // namespace pf
