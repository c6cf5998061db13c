#pragma once
#include <optional>
#include <string>
#include <string_view>

namespace appserver {

// A range of budget numbers in the order the criteria screen checks it: by the bytes of the
// fitted texts in Windows-1252. The databases hold UTF-8 and compare it, in their byte
// collation, by its bytes, which is the same order for ASCII only: the characters of bytes
// 0x80-0x9F (€ Š Œ “ ” – — ...) are code points above U+00FF, so UTF-8 puts them after
// À..ÿ, which Windows-1252 puts after them.
//
// So the query gets bounds in UTF-8 byte order that hold every number of the range — the bounds
// themselves when they are ASCII (the usual digits), otherwise the part of each before its
// first character above 0x7F — and keeps its index; Holds() then decides each row it reads.
// A character Windows-1252 lacks (none can be typed on the screen) sorts after every byte.
class BudgetRange {
public:
    // The bounds as the criteria give them, fitted, Windows-1252; nullopt: open on that side.
    BudgetRange(std::optional<std::string> from, std::optional<std::string> to);

    // For the query (UTF-8, compared by bytes): NRORCA >= IndexFrom(), and NRORCA <= IndexTo()
    // when IndexToIncluded(), NRORCA < IndexTo() otherwise; nullopt: no such condition.
    const std::optional<std::string>& IndexFrom() const { return indexFrom_; }
    const std::optional<std::string>& IndexTo() const { return indexTo_; }
    bool IndexToIncluded() const { return indexToIncluded_; }
    // Whether the query's bounds are the range itself, so that no row needs Holds().
    bool Exact() const { return exact_; }

    // Whether a budget number read from the database (UTF-8) lies in the range.
    bool Holds(std::string_view utf8) const;

private:
    std::optional<std::string> from_, to_;
    std::optional<std::string> indexFrom_, indexTo_;
    bool indexToIncluded_ = true;
    bool exact_ = true;
};

// The order of budget numbers: a text from the database (UTF-8) against one in Windows-1252,
// negative, zero or positive as the first sorts before, with or after the second.
int CompareBudget(std::string_view utf8, std::string_view cp1252);

}  // namespace appserver
