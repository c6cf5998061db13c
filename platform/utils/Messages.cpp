/*
 * Keeps a component's message texts by key, parsed from lines of the form key|text. A layout
 * supplies the lines through ReadProperty, as one string or as a list, and SetMessages checks them
 * and replaces the whole table. Contains and Msg both look keys up through the same search.
 */
#include "utils/Messages.h"

#include "core/Cp1252.h"
#include "components/Layout.h"

#include <QJsonValue>

namespace pf {

PF_REGISTER_CLASS(TMessages)

TMessages::TMessages(TComponent* owner) : TComponent(owner) {}

// Works on local lists and moves them in at the end, so a bad line throws with the previous table
// intact. Blank lines and a trailing carriage return are dropped.
void TMessages::SetMessages(const std::vector<std::string>& lines)
{
    std::vector<std::pair<std::string, std::string>> entries;
    std::vector<std::string> kept;
    for (std::string line : lines) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line.empty()) continue;
        // Only the first bar separates: "A|x|y" gives key "A" and text "x|y". The text may be
        // empty, the key may not.
        const auto bar = line.find('|');
        if (bar == std::string::npos || bar == 0)
            throw Exception(cp("Linha de mensagem inválida (esperado 'chave|texto'): '") + line + "'.");
        entries.emplace_back(line.substr(0, bar), line.substr(bar + 1));
        kept.push_back(std::move(line));
    }
    lines_ = std::move(kept);
    entries_ = std::move(entries);
}

const std::string* TMessages::find(std::string_view key) const
{
    // The first line of a key wins, as a reader of the table top to bottom would expect.
    for (const auto& [k, text] : entries_)
        if (k == key) return &text;
    return nullptr;
}

bool TMessages::Contains(std::string_view key) const { return find(key) != nullptr; }

std::string TMessages::Msg(std::string_view key) const
{
    // An unknown key gives a readable notice naming it instead of an exception.
    if (const std::string* text = find(key)) return *text;
    return cp("Mensagem '") + std::string(key) + cp("' não encontrada.");
}

void TMessages::ReadProperty(std::string_view name, const QJsonValue& value, LayoutContext& ctx)
{
    if (name == "Messages") {
        if (value.isString()) {
            std::vector<std::string> lines;
            const std::string text = ctx.Text(value);
            std::size_t start = 0;
            // A final line break yields one last empty piece, which SetMessages skips.
            while (start <= text.size()) {
                const auto end = text.find('\n', start);
                lines.push_back(text.substr(start, end == std::string::npos ? std::string::npos : end - start));
                if (end == std::string::npos) break;
                start = end + 1;
            }
            SetMessages(lines);
        } else {
            SetMessages(ctx.Texts(value));
        }
        return;
    }
    TComponent::ReadProperty(name, value, ctx);
}

}  // namespace pf
