#include "basescreen/ReportCriteriaText.h"

#include "core/Cp1252.h"
#include "core/DateUtils.h"
#include "core/CodeList.h"
#include "core/Text.h"

#include <unordered_map>

namespace pf {
namespace {

// A list of thousands of codes would fill the page; the first few tell what was chosen.
constexpr std::size_t kCodesShown = 8;

std::string valueText(const TParams& params, const std::string& name)
{
    const TParam* p = params.FindParam(name);
    if (!p || p->IsNull()) return {};
    if (p->Value().kind() == Variant::Kind::Date) return FormatDate(p->Value().asDate());
    return p->AsString();
}

// The name the data gives a code, or empty text.
class Names {
public:
    Names(const DataPacket& data, const std::string& codeField, const std::string& nameField)
    {
        const int code = codeField.empty() ? -1 : data.FieldIndex(codeField);
        const int name = nameField.empty() ? -1 : data.FieldIndex(nameField);
        if (code < 0 || name < 0) return;
        for (std::size_t r = 0; r < data.RowCount(); ++r)
            names_.emplace(std::string(data.Text(r, code)), std::string(data.Text(r, name)));
    }
    std::string With(const std::string& code) const
    {
        auto it = names_.find(code);
        return it == names_.end() || it->second.empty() ? code : code + " - " + it->second;
    }

private:
    std::unordered_map<std::string, std::string> names_;
};

std::string listText(const std::string& list, const Names& names)
{
    std::vector<std::string> codes;
    try {
        codes = ParseCodeList(list);
    } catch (const Exception&) {
        return list;  // the server refuses such a list before any page is made
    }
    std::string out;
    for (std::size_t i = 0; i < codes.size() && i < kCodesShown; ++i) out += (i ? ", " : "") + names.With(codes[i]);
    if (codes.size() > kCodesShown) out += " e mais " + std::to_string(codes.size() - kCodesShown);
    return out;
}

}  // namespace

std::vector<std::pair<std::string, std::string>> DescribeCriteria(const ReportDefinition& def, const TParams& params,
                                                                  const DataPacket& data)
{
    std::vector<std::pair<std::string, std::string>> lines;
    for (const ReportCriterion& c : def.criteria) {
        const Names names(data, c.codeField, c.nameField);
        std::string text;
        if (!c.flag.empty() && valueText(params, c.flag) == "T") {
            text = "Todos";
        } else if (c.kind == ReportCriterion::Kind::Range) {
            const std::string from = valueText(params, c.from), to = valueText(params, c.to);
            text = EmptyString(from) && EmptyString(to) ? std::string("Todos") : cp("de ") + from + cp(" até ") + to;
        } else if (c.kind == ReportCriterion::Kind::List) {
            text = listText(valueText(params, c.param), names);
        } else {
            text = names.With(valueText(params, c.param));
        }
        lines.emplace_back(c.caption, text);
    }
    return lines;
}

}  // namespace pf
