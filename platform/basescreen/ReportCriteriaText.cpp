#include "basescreen/ReportCriteriaText.h"

#include "core/Cp1252.h"
#include "core/DateUtils.h"
#include "core/CodeList.h"
#include "core/Text.h"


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

std::string upper(std::string_view text)
{
    std::string out(text);
    for (char& c : out)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    return out;
}

// A code with its name: the server's for the criterion's parameter, else the one the rows give.
// The rows are searched for the few codes a header shows, rather than indexed whole: a header
// costs a pass over the rows per code shown, with nothing kept per row.
class Names {
public:
    Names(const CriteriaNames& server, const std::string& param, const DataPacket& data, const std::string& codeField,
          const std::string& nameField)
        : server_(server), param_(param), data_(data),
          code_(codeField.empty() ? -1 : data.FieldIndex(codeField)),
          name_(nameField.empty() ? -1 : data.FieldIndex(nameField))
    {
    }
    std::string With(const std::string& code) const
    {
        const std::string* given = param_.empty() ? nullptr : server_.Find(param_, code);
        std::string_view name = given ? std::string_view(*given) : std::string_view();
        if (name.empty()) name = FromRows(code);
        return name.empty() ? code : code + " - " + std::string(name);
    }

private:
    // The name of the first row with the code that has one.
    std::string_view FromRows(std::string_view code) const
    {
        if (code_ < 0 || name_ < 0) return {};
        for (std::size_t r = 0; r < data_.RowCount(); ++r)
            if (data_.Text(r, code_) == code && !data_.Text(r, name_).empty()) return data_.Text(r, name_);
        return {};
    }

    const CriteriaNames& server_;
    const std::string& param_;
    const DataPacket& data_;
    int code_, name_;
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

CriteriaNames CriteriaNames::FromPacket(const DataPacket& packet)
{
    const int param = packet.FieldIndex("CDPARAM"), code = packet.FieldIndex("CDVALOR"),
              name = packet.FieldIndex("NMVALOR");
    if (param < 0 || code < 0 || name < 0)
        throw Exception(cp("O pacote de nomes dos critérios não tem os campos CDPARAM, CDVALOR e NMVALOR."));
    CriteriaNames names;
    for (std::size_t r = 0; r < packet.RowCount(); ++r)
        names.Add(packet.Text(r, param), std::string(packet.Text(r, code)), std::string(packet.Text(r, name)));
    return names;
}

void CriteriaNames::Add(std::string_view param, std::string code, std::string name)
{
    names_.insert_or_assign({upper(param), std::move(code)}, std::move(name));
}

const std::string* CriteriaNames::Find(std::string_view param, std::string_view code) const
{
    auto it = names_.find(std::make_pair(upper(param), std::string(code)));
    return it == names_.end() ? nullptr : &it->second;
}

std::vector<std::pair<std::string, std::string>> DescribeCriteria(const ReportDefinition& def, const TParams& params,
                                                                  const DataPacket& data, const CriteriaNames& server)
{
    std::vector<std::pair<std::string, std::string>> lines;
    for (const ReportCriterion& c : def.criteria) {
        const Names names(server, c.param, data, c.codeField, c.nameField);
        std::string text;
        if (!c.flag.empty() && valueText(params, c.flag) == "T") {
            text = "Todos";
        } else if (c.kind == ReportCriterion::Kind::Range) {
            const std::string from = valueText(params, c.from), to = valueText(params, c.to);
            text = EmptyString(from) && EmptyString(to) ? std::string("Todos") : cp("de ") + from + cp(" até ") + to;
        } else if (c.kind == ReportCriterion::Kind::List) {
            text = listText(valueText(params, c.param), names);
        } else {
            // An empty value restricts nothing (an ordering branch not given: any).
            const std::string value = valueText(params, c.param);
            text = EmptyString(value) ? std::string("Todos") : names.With(value);
        }
        lines.emplace_back(c.caption, text);
    }
    return lines;
}

}  // namespace pf
