/*
 * Turns codes into one quoted, comma-separated text and back. Formatting appends code by code, and
 * parsing walks the text once with a single position, throwing at the first departure from the
 * format.
 */
#include "core/CodeList.h"

#include "core/Cp1252.h"
#include "core/Exceptions.h"

namespace pf {
namespace {

// pos counts from 0 and is shown from 1; at the end of the text it names the place just past the
// last character.
[[noreturn]] void malformed(std::size_t pos, const char* what)
{
    throw Exception(cp("Lista de códigos inválida na posição ") + std::to_string(pos + 1) + ": " +
                    cp(what) + ".");
}

}  // namespace

void AppendToCodeList(std::string& list, std::string_view code)
{
    // Even an empty code leaves two quotes, so only a list without codes is empty here.
    if (!list.empty()) list += ',';
    list += '\'';
    for (std::size_t at = 0;;) {
        const std::size_t quote = code.find('\'', at);
        // Copies through the next quote: 0'2 goes in as 0', the doubling quote, then 2.
        list.append(code.substr(at, quote == std::string_view::npos ? std::string_view::npos : quote + 1 - at));
        if (quote == std::string_view::npos) break;
        list += '\'';  // an inner quote doubled
        at = quote + 1;
    }
    list += '\'';
}

std::string FormatCodeList(const std::vector<std::string>& codes)
{
    std::string out;
    for (const std::string& code : codes) AppendToCodeList(out, code);
    return out;
}

std::vector<std::string> ParseCodeList(std::string_view text)
{
    std::vector<std::string> codes;
    std::size_t pos = 0;
    // Empty text gives no codes, while '' gives one empty code.
    while (pos < text.size()) {
        if (text[pos] != '\'') malformed(pos, "esperada aspa simples abrindo o código");
        ++pos;
        std::string code;
        for (;;) {
            if (pos >= text.size()) malformed(pos, "código sem aspa simples de fechamento");
            if (text[pos] == '\'') {
                if (pos + 1 < text.size() && text[pos + 1] == '\'') {
                    code += '\'';
                    pos += 2;
                    continue;
                }
                ++pos;
                break;
            }
            code += text[pos++];
        }
        codes.push_back(std::move(code));
        if (pos == text.size()) break;
        if (text[pos] != ',') malformed(pos, "esperada vírgula entre os códigos");
        ++pos;
        // Without this check the loop would end here and accept '001', as complete.
        if (pos == text.size()) malformed(pos, "vírgula sem código depois dela");
    }
    return codes;
}

}  // namespace pf
