#include "forms/EditMask.h"

#include "core/Cp1252.h"

#include <QString>

#include <array>

namespace pf {
namespace {

// What each Windows-1252 byte is, taken once from Qt's Unicode tables, so that the accented
// letters of Portuguese names (João, AÇÚCAR) count as letters and change case like plain ones.
struct ByteClasses {
    std::array<bool, 256> printable{};
    std::array<bool, 256> letter{};
    std::array<char, 256> upper{};
    std::array<char, 256> lower{};
};

// A case partner that Windows-1252 cannot hold (µ has its upper case only in Greek) leaves
// the character as it is.
char singleByte(QChar ch, char fallback)
{
    const auto bytes = fromQString(QString(ch));
    return bytes && bytes->size() == 1 ? (*bytes)[0] : fallback;
}

const ByteClasses& byteClasses()
{
    static const ByteClasses table = [] {
        ByteClasses t;
        for (int b = 0; b < 256; ++b) {
            const char c = static_cast<char>(b);
            t.upper[b] = t.lower[b] = c;
            const QString s = toQString(std::string_view(&c, 1));
            if (s.size() != 1 || s[0] == QChar::ReplacementCharacter)
                continue;  // the bytes Windows-1252 leaves undefined
            // Tabs, line breaks and other control bytes never belong in a masked field, not
            // even where the mask takes any character: they arrive by pasting, not by intent.
            t.printable[b] = s[0].isPrint();
            if (!s[0].isLetter())
                continue;
            t.letter[b] = true;
            t.upper[b] = singleByte(s[0].toUpper(), c);
            t.lower[b] = singleByte(s[0].toLower(), c);
        }
        return t;
    }();
    return table;
}

std::size_t index(char c) { return static_cast<unsigned char>(c); }
bool isDigit(char c) { return c >= '0' && c <= '9'; }

char displayAt(std::string_view display, std::size_t pos, char blank)
{
    return pos < display.size() ? display[pos] : blank;
}

// Which positions of a display form hold something. A position showing the blank is empty,
// except where the blank is a character the position takes itself (a space under "c" with a
// space as blank): the display cannot tell a typed space from an empty place there, and a
// space the user typed inside a code must not vanish, so such a position counts as filled
// when anything filled follows it. Only trailing blanks are then empty.
std::vector<bool> filledPositions(const EditMask& mask, std::string_view display)
{
    const std::size_t n = mask.Length();
    const char blank = mask.Blank();
    std::size_t end = 0;  // one past the last position showing something other than the blank
    for (std::size_t i = 0; i < n; ++i) {
        if (!mask.IsLiteral(i) && displayAt(display, i, blank) != blank)
            end = i + 1;
    }
    std::vector<bool> filled(n, false);
    for (std::size_t i = 0; i < n; ++i) {
        if (mask.IsLiteral(i))
            continue;
        filled[i] = displayAt(display, i, blank) != blank || (i < end && mask.Accepts(i, blank));
    }
    return filled;
}

}  // namespace

EditMask::EditMask(std::string_view spec)
{
    Case caseConv = Case::Keep;
    std::size_t i = 0;
    for (; i < spec.size() && spec[i] != ';'; ++i) {
        const char c = spec[i];
        if (c == '>') {
            caseConv = Case::Upper;
            continue;
        }
        // '!' asks other toolkits to drop leading rather than trailing blanks; texts here leave
        // every unfilled place out, so it only has to take no place ("!99/99/9999;1;_").
        if (c == '!')
            continue;
        if (c == '<') {
            const bool endsConversion = i + 1 < spec.size() && spec[i + 1] == '>';
            caseConv = endsConversion ? Case::Keep : Case::Lower;
            i += endsConversion ? 1 : 0;
            continue;
        }
        Slot slot;
        switch (c) {
        case '0': slot = {Kind::Digit, true, caseConv, 0}; break;
        case '9': slot = {Kind::Digit, false, caseConv, 0}; break;
        case '#': slot = {Kind::DigitOrSign, false, caseConv, 0}; break;
        case 'L': slot = {Kind::Letter, true, caseConv, 0}; break;
        case 'l': slot = {Kind::Letter, false, caseConv, 0}; break;
        case 'A': slot = {Kind::Alnum, true, caseConv, 0}; break;
        case 'a': slot = {Kind::Alnum, false, caseConv, 0}; break;
        case 'C': slot = {Kind::Any, true, caseConv, 0}; break;
        case 'c': slot = {Kind::Any, false, caseConv, 0}; break;
        case '\\':
            // A backslash closing the mask has nothing to escape and stands for itself.
            slot = {Kind::Literal, false, Case::Keep, i + 1 < spec.size() ? spec[++i] : c};
            break;
        default: slot = {Kind::Literal, false, Case::Keep, c}; break;
        }
        slots_.push_back(slot);
    }
    if (i >= spec.size())
        return;
    // Only an explicit "0" drops the literals; an empty or other field keeps them. The blank
    // is the one character after the second separator, whatever it is (a space, even a ';').
    const std::string_view fields = spec.substr(i + 1);
    const std::size_t separator = fields.find(';');
    saveLiterals_ = fields.substr(0, separator) != "0";
    if (separator != std::string_view::npos && separator + 1 < fields.size())
        blank_ = fields[separator + 1];
}

bool EditMask::IsLiteral(std::size_t pos) const
{
    return pos < slots_.size() && slots_[pos].kind == Kind::Literal;
}

bool EditMask::IsRequired(std::size_t pos) const
{
    return pos < slots_.size() && slots_[pos].required;
}

bool EditMask::Accepts(std::size_t pos, char c) const
{
    const ByteClasses& classes = byteClasses();
    if (IsEmpty())
        return classes.printable[index(c)];
    if (pos >= slots_.size())
        return false;  // the mask's length is the field's limit
    const Slot& slot = slots_[pos];
    if (slot.kind == Kind::Literal)
        return c == slot.literal;
    const char v = Convert(pos, c);
    if (!classes.printable[index(v)])
        return false;
    switch (slot.kind) {
    case Kind::Digit: return isDigit(v);
    case Kind::DigitOrSign: return isDigit(v) || v == '+' || v == '-';
    case Kind::Letter: return classes.letter[index(v)];
    case Kind::Alnum: return isDigit(v) || classes.letter[index(v)];
    case Kind::Any: return true;
    case Kind::Literal: break;
    }
    return false;
}

char EditMask::Convert(std::size_t pos, char c) const
{
    if (pos >= slots_.size())
        return c;
    switch (slots_[pos].caseConv) {
    case Case::Upper: return byteClasses().upper[index(c)];
    case Case::Lower: return byteClasses().lower[index(c)];
    case Case::Keep: break;
    }
    return c;
}

// Characters the mask refuses are skipped, so a value that already carries its punctuation
// ("123.456.789-01" under a mask that does not save literals) comes out the same as the bare
// digits, and characters beyond the mask's length are dropped as the field would drop them.
std::string EditMask::Display(std::string_view text) const
{
    if (IsEmpty())
        return std::string(text);
    const std::size_t n = slots_.size();
    std::string display(n, blank_);
    for (std::size_t i = 0; i < n; ++i) {
        if (slots_[i].kind == Kind::Literal)
            display[i] = slots_[i].literal;
    }
    std::size_t pos = 0;
    for (const char c : text) {
        // A text with saved literals may still leave one out ("1234" for "12.34"): a literal
        // the text does not repeat is put in anyway and the character goes on to the next place.
        while (pos < n && slots_[pos].kind == Kind::Literal && !(saveLiterals_ && slots_[pos].literal == c))
            ++pos;
        if (pos >= n)
            break;
        if (slots_[pos].kind == Kind::Literal) {
            ++pos;  // the text's own literal, where the mask has it
            continue;
        }
        if (Accepts(pos, c)) {
            display[pos] = Convert(pos, c);
            ++pos;
            continue;
        }
        // A saved literal arriving early marks the end of a part left short ("1/2/2024" for a
        // date): the places up to that literal stay blank. That is how Text() gives such a part.
        if (saveLiterals_) {
            std::size_t next = pos;
            while (next < n && slots_[next].kind != Kind::Literal)
                ++next;
            if (next < n && slots_[next].literal == c)
                pos = next + 1;
        }
    }
    return display;
}

// Empty places are left out, so a hole in the middle closes up when the text is shown again.
// Saved literals stop at the last filled place: an untouched field reads as empty and a part
// left short ends the text, but literals closing a fully filled mask ("99%") are kept.
std::string EditMask::Text(std::string_view display) const
{
    if (IsEmpty())
        return std::string(display);
    const std::size_t n = slots_.size();
    const std::vector<bool> filled = filledPositions(*this, display);
    std::size_t end = 0;  // one past the last filled place
    for (std::size_t i = 0; i < n; ++i) {
        if (filled[i])
            end = i + 1;
    }
    if (end == 0)
        return {};
    bool onlyLiteralsAfterEnd = true;
    for (std::size_t i = end; i < n; ++i)
        onlyLiteralsAfterEnd = onlyLiteralsAfterEnd && slots_[i].kind == Kind::Literal;
    std::string text;
    for (std::size_t i = 0; i < n; ++i) {
        if (slots_[i].kind == Kind::Literal) {
            if (saveLiterals_ && (i < end || onlyLiteralsAfterEnd))
                text += slots_[i].literal;
        } else if (filled[i]) {
            text += displayAt(display, i, blank_);
        }
    }
    return text;
}

std::string FormatMaskText(std::string_view mask, std::string_view value)
{
    return EditMask(mask).Display(value);
}

}  // namespace pf
