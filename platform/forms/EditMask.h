#pragma once
#include "core/Api.h"

#include <string>
#include <string_view>
#include <vector>

// Edit masks in the form "mask;save-literals;blank", e.g. "9999;0; " or "999.999.999-99;0;_".
// Mask characters: 0 required digit, 9 optional digit, # optional digit or sign, L required
// letter, l optional letter, A required letter or digit, a optional letter or digit, C required
// any character, c optional any character; \ makes the next character a literal; > turns the
// following letters to upper case, < to lower case, <> ends the conversion; ! takes no place
// (unfilled places are always left out of the text); every other character is a literal.
// save-literals "0" leaves the literals out of the text; blank is the character shown in an
// unfilled position (default '_').
namespace pf {

class PF_API EditMask {
public:
    EditMask() = default;  // no mask: free text
    explicit EditMask(std::string_view spec);

    bool IsEmpty() const { return slots_.empty(); }
    std::size_t Length() const { return slots_.size(); }  // positions of the display text
    bool IsLiteral(std::size_t pos) const;
    bool IsRequired(std::size_t pos) const;
    bool SaveLiterals() const { return saveLiterals_; }
    char Blank() const { return blank_; }

    // Whether c may stand at pos, after the case conversion that pos applies.
    bool Accepts(std::size_t pos, char c) const;
    char Convert(std::size_t pos, char c) const;

    // The display form (Length() characters: literals in place, blanks where unfilled) of a text
    // as Text() gives it: with literals when they are saved, without them otherwise.
    std::string Display(std::string_view text) const;
    // The text of a display form: unfilled positions left out, literals left out unless saved.
    std::string Text(std::string_view display) const;

private:
    enum class Kind { Literal, Digit, DigitOrSign, Letter, Alnum, Any };
    enum class Case { Keep, Upper, Lower };
    struct Slot {
        Kind kind = Kind::Literal;
        bool required = false;
        Case caseConv = Case::Keep;
        char literal = 0;
    };
    std::vector<Slot> slots_;
    bool saveLiterals_ = true;
    char blank_ = '_';
};

// Places value into mask the way an edit with that mask shows it: the value's characters fill
// the mask's non-literal positions in order (literals already in the value are taken when they
// stand where the mask has them and the mask saves literals), literals are put in, unfilled
// positions get the blank. An empty mask gives the value unchanged.
PF_API std::string FormatMaskText(std::string_view mask, std::string_view value);

}  // namespace pf
