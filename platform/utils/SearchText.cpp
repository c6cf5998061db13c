#include "utils/SearchText.h"

#include "core/Cp1252.h"
#include "core/Text.h"

#include <array>
#include <string>
#include <string_view>

namespace pf {
namespace {

bool IsSeparator(char c) { return c == '\n' || c == '\r' || c == ',' || c == ';' || c == '\t' || c == ' '; }

bool IsMaskLiteral(char32_t c) { return c == '.' || c == '-' || c == '/'; }

char16_t CodeUnit(char c) { return static_cast<unsigned char>(c); }
char16_t CodeUnit(QChar c) { return c.unicode(); }

QString FoldByUnicode(const QString& text)
{
    const QString decomposed = text.normalized(QString::NormalizationForm_KD);
    QString out;
    out.reserve(decomposed.size());
    for (QChar c : decomposed)
        if (!c.isMark()) out.append(c);
    return out.toCaseFolded();
}

// What each Latin-1 character folds to when that is one character (0 otherwise), taken from
// the Unicode folding itself. Folding works character by character (the marks it would reorder
// are dropped), so a text of such characters folds through this table to the very same result,
// without normalizing: the list's texts come from Windows-1252 and are almost all of them.
struct Latin1Folds {
    std::array<char16_t, 256> single{};
    Latin1Folds()
    {
        for (char16_t c = 0; c < 256; ++c) {
            const QString folded = FoldByUnicode(QString(QChar(c)));
            single[c] = folded.size() == 1 ? folded.front().unicode() : 0;
        }
    }
};

const Latin1Folds& latin1Folds()
{
    static const Latin1Folds folds;
    return folds;
}

void AppendText(QString& out, const QString& text) { out += text; }
void AppendText(std::u16string& out, const QString& text)
{
    out.append(reinterpret_cast<const char16_t*>(text.utf16()), static_cast<std::size_t>(text.size()));
}

// Appends the folds of a text of Latin-1 characters; false, with out as it was, when one of them
// does not fold to one character.
template <typename Out, typename Chars>
bool AppendLatin1Folds(Out& out, const Chars& text)
{
    const Latin1Folds& folds = latin1Folds();
    const auto start = out.size();
    out.resize(start + static_cast<decltype(start)>(text.size()));
    auto* to = reinterpret_cast<char16_t*>(out.data()) + start;
    for (const auto c : text) {
        const char16_t code = CodeUnit(c);
        const char16_t folded = code < 256 ? folds.single[code] : 0;
        if (folded == 0) {
            out.resize(start);
            return false;
        }
        *to++ = folded;
    }
    return true;
}

template <typename Out>
void AppendFolded(Out& out, const QString& text)
{
    if (!AppendLatin1Folds(out, text)) AppendText(out, FoldByUnicode(text));
}

}  // namespace

void AppendFoldedForSearch(std::u16string& out, const QString& text) { AppendFolded(out, text); }

void AppendFoldedForSearch(std::u16string& out, std::string_view cp1252)
{
    // Windows-1252 and Latin-1 are the same below 0x80 only.
    for (const char c : cp1252)
        if (static_cast<unsigned char>(c) >= 0x80) return AppendFolded(out, toQString(cp1252));
    if (!AppendLatin1Folds(out, cp1252)) AppendText(out, FoldByUnicode(toQString(cp1252)));
}

QString FoldForSearch(const QString& text)
{
    QString out;
    AppendFolded(out, text);
    return out;
}

std::vector<std::string> SplitPastedCodes(const std::string& text)
{
    std::vector<std::string> codes;
    std::size_t start = 0;
    for (std::size_t i = 0; i <= text.size(); ++i) {
        if (i < text.size() && !IsSeparator(text[i])) continue;
        const std::string_view code = TrimBlanks(std::string_view(text).substr(start, i - start));
        if (!code.empty()) codes.emplace_back(code);
        start = i + 1;
    }
    return codes;
}

namespace {

// One rule for both kinds of text: the list's cells come as QString, pasted codes as bytes.
template <typename Digits, typename Text>
Digits DigitsOf(const Text& text)
{
    std::size_t count = 0;
    for (auto c : text) {
        const char16_t code = CodeUnit(c);
        if (code >= u'0' && code <= u'9') ++count;
        else if (!IsMaskLiteral(code)) return {};
    }
    Digits digits;
    digits.resize(static_cast<decltype(digits.size())>(count));
    auto* to = digits.data();
    for (auto c : text)
        if (CodeUnit(c) >= u'0' && CodeUnit(c) <= u'9') *to++ = c;
    return digits;
}

}  // namespace

std::string DigitsOfNumber(std::string_view text) { return DigitsOf<std::string>(text); }

QString DigitsOfNumber(const QString& text) { return DigitsOf<QString>(text); }

}  // namespace pf
