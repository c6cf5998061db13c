#include "utils/SearchText.h"

#include "core/Text.h"

namespace pf {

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
        if (i < text.size() && text[i] != '\n' && text[i] != '\r' && text[i] != ',' && text[i] != ';' &&
            text[i] != '\t')
            continue;
        const std::string_view code = TrimBlanks(std::string_view(text).substr(start, i - start));
        if (!code.empty()) codes.emplace_back(code);
        start = i + 1;
    }
    return codes;
}

}  // namespace pf
