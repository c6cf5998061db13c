#include "utils/SearchText.h"

#include "core/Text.h"

#include <array>
#include <string_view>

namespace pf {
namespace {

bool IsSeparator(char c) { return c == '\n' || c == '\r' || c == ',' || c == ';' || c == '\t' || c == ' '; }

bool IsMaskLiteral(char32_t c) { return c == '.' || c == '-' || c == '/'; }

}  // namespace

namespace {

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

}  // namespace

void AppendFoldedForSearch(QString& out, const QString& text)
{
    static const Latin1Folds folds;
    const qsizetype start = out.size();
    out.resize(start + text.size());
    char16_t* to = reinterpret_cast<char16_t*>(out.data()) + start;
    for (const QChar c : text) {
        const char16_t code = c.unicode();
        const char16_t folded = code < 256 ? folds.single[code] : 0;
        if (folded == 0) {
            out.truncate(start);
            out += FoldByUnicode(text);
            return;
        }
        *to++ = folded;
    }
}

QString FoldForSearch(const QString& text)
{
    QString out;
    AppendFoldedForSearch(out, text);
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

char16_t CodeOf(char c) { return static_cast<unsigned char>(c); }
char16_t CodeOf(QChar c) { return c.unicode(); }

// One rule for both kinds of text: the list's cells come as QString, pasted codes as bytes.
template <typename Digits, typename Text>
Digits DigitsOf(const Text& text)
{
    Digits digits;
    for (auto c : text) {
        const char16_t code = CodeOf(c);
        if (code >= u'0' && code <= u'9') digits += c;
        else if (!IsMaskLiteral(code)) return {};
    }
    return digits;
}

}  // namespace

std::string DigitsOfNumber(std::string_view text) { return DigitsOf<std::string>(text); }

QString DigitsOfNumber(const QString& text) { return DigitsOf<QString>(text); }

}  // namespace pf
