#include "utils/SearchText.h"

#include "core/Text.h"

#include <string_view>

namespace pf {
namespace {

bool IsSeparator(char c) { return c == '\n' || c == '\r' || c == ',' || c == ';' || c == '\t' || c == ' '; }

bool IsMaskLiteral(char32_t c) { return c == '.' || c == '-' || c == '/'; }

}  // namespace

QString FoldForSearch(const QString& text)
{
    const QString decomposed = text.normalized(QString::NormalizationForm_KD);
    QString out;
    out.reserve(decomposed.size());
    for (QChar c : decomposed)
        if (!c.isMark()) out.append(c);
    return out.toCaseFolded();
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
