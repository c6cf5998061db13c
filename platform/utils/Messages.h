#pragma once
#include "core/Api.h"
#include "components/Component.h"

#include <string>
#include <string_view>
#include <vector>

namespace pf {

// A screen's message table: lines "key|text", fetched by key. Keys are compared exactly (case
// included) and may hold any character but "|"; the text is everything after the first "|".
// Layout property: Messages, a list of lines (or one text with a line per message).
class PF_API TMessages : public TComponent {
public:
    explicit TMessages(TComponent* owner = nullptr);

    // Replaces the whole table. Throws pf::Exception for a line without "|" or with an empty key,
    // so that a broken table shows when it is loaded, not when a message goes missing.
    void SetMessages(const std::vector<std::string>& lines);
    const std::vector<std::string>& Messages() const { return lines_; }

    // The text of key; for a key the table lacks, a text saying so and naming the key, so that
    // the user never sees an empty message.
    std::string Msg(std::string_view key) const;
    bool Contains(std::string_view key) const;

    void ReadProperty(std::string_view name, const QJsonValue& value, LayoutContext& ctx) override;

private:
    const std::string* find(std::string_view key) const;

    std::vector<std::string> lines_;
    std::vector<std::pair<std::string, std::string>> entries_;
};

}  // namespace pf
