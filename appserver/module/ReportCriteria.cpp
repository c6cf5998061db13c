/*
 * Turns the report's [name, value] pairs into a ReportCriteria or throws a message for the user.
 * Values first checks the shape and name of the whole list and keeps it by upper-case name;
 * ReadReportCriteria then takes each criterion from it, with Budget, Branch, Codes and Day
 * checking kind and length. An optional criterion stays unset when its flag is "T" or its values
 * are absent. Client text is Windows-1252 and the literals here are UTF-8, so one is converted
 * before the two are joined.
 */
#include "module/ReportCriteria.h"

#include "core/Cp1252.h"
#include "core/DateUtils.h"
#include "core/Exceptions.h"
#include "core/CodeList.h"
#include "core/Text.h"

#include <array>
#include <cmath>
#include <cstdio>
#include <map>
#include <string_view>

namespace appserver {
namespace {

using pf::Variant;
using Kind = pf::Variant::Kind;

// The report's parameters with their criterion as the criteria screen shows it, so that a
// refused value is named as the user knows it. The process branch is no field of the screen:
// it is named as the report's header names it.
struct Param {
    const char* name;
    const char* caption;  // UTF-8
};
// Names stand in upper case because Values raises the client's names before comparing; a
// lower-case entry here would never match. A flag has the caption of the criterion it lifts, or of
// both its bounds without "de" and "até".
constexpr std::array<Param, 12> kParams = {{{"P_CDFILIAL", "Filial"},
                                            {"P_CDFILIPEDORC", "Filial do pedido"},
                                            {"P_INIORCA", "Nr. Orçamento de"},
                                            {"P_FINORCA", "Nr. Orçamento até"},
                                            {"P_TNRORCAEVENTO", "Nr. Orçamento"},
                                            {"P_INIDTENTRSAID", "Data da Expedição de"},
                                            {"P_FINDTENTRSAID", "Data da Expedição até"},
                                            {"P_TDTENTRSAID", "Data da Expedição"},
                                            {"P_CDCLIENTE", "Cliente"},
                                            {"P_TCDCLIENTE", "Cliente"},
                                            {"P_CDDEPTO", "Departamento"},
                                            {"P_TCDDEPTO", "Departamento"}}};

// "Nr. Orçamento de", quoted, for a message (UTF-8).
std::string Criterion(const char* name)
{
    for (const Param& p : kParams)
        if (std::string_view(p.name) == name) return std::string("\"") + p.caption + "\"";
    return name;
}

// Converts the finished message as a whole, so callers pass client text through pf::toUtf8 before
// joining it in.
[[noreturn]] void refuse(const std::string& utf8)
{
    throw pf::Exception(pf::cp(utf8));
}

// Touches only a to z, so accented Windows-1252 bytes stay as they are, whatever the locale.
std::string upper(std::string text)
{
    for (char& c : text)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    return text;
}

class Values {
public:
    explicit Values(const std::vector<Variant>& pairs)
    {
        for (std::size_t i = 0; i < pairs.size(); ++i) {
            const Variant& p = pairs[i];
            if (p.kind() != Kind::Array || p.asArray().size() != 2 || p.asArray()[0].kind() != Kind::Text)
                refuse("O parâmetro nº " + std::to_string(i + 1) +
                       " do relatório deve ser um par [nome, valor].");
            const std::string name = upper(p.asArray()[0].asText());
            bool known = false;
            for (const Param& k : kParams) known = known || name == k.name;
            if (!known)
                refuse("Parâmetro desconhecido \"" + pf::toUtf8(name.substr(0, 40)) +
                       "\" no relatório de devoluções.");
            // Names are compared after upper, so "p_cdcliente" and "P_CDCLIENTE" sent together are
            // a repeat.
            if (!values_.emplace(name, p.asArray()[1]).second)
                refuse("Parâmetro " + name + " repetido no relatório de devoluções.");
        }
    }

    bool Has(const char* name) const { return values_.count(name) != 0; }

    // A text parameter; a null, an empty or an absent value is empty text.
    std::string Text(const char* name) const
    {
        auto it = values_.find(name);
        if (it == values_.end() || it->second.isNull() || it->second.isEmpty()) return {};
        if (it->second.kind() != Kind::Text)
            refuse("O critério " + Criterion(name) + " deve ser um texto e veio como " +
                   pf::KindName(it->second.kind()) + ": verifique o tipo do parâmetro " + name +
                   " na definição do relatório.");
        return it->second.asText();
    }

    // A flag lifts its criterion with "T"; empty text lets the values restrict it.
    bool Lifted(const char* name) const
    {
        // The match is exact: "t" or a blank is refused instead of being read as either answer.
        const std::string flag = Text(name);
        if (flag == "T") return true;
        if (flag.empty()) return false;
        refuse("O indicador \"Todos\" do critério " + Criterion(name) + " (parâmetro " + name +
               ") deve ser \"T\" ou vazio e veio como \"" + pf::toUtf8(flag.substr(0, 20)) + "\".");
    }

    std::optional<std::string> Day(const char* name) const
    {
        auto it = values_.find(name);
        if (it == values_.end()) return std::nullopt;
        const Variant& v = it->second;
        if (v.kind() == Kind::Date) {
            // A NaN would pass both range comparisons, hence isfinite. The upper bound is
            // exclusive so that the last day may carry a time: 2958465.75 is 31/12/9999 at 18:00
            // and passes.
            const double days = v.asDate().days;
            // Years 100 to 9999: anything else is no date a user picked.
            if (!std::isfinite(days) || days < -657434.0 || days >= 2958466.0)
                refuse("A data de " + Criterion(name) + " está fora do calendário.");
            return IsoDay(days);
        }
        if (v.isNull() || v.isEmpty() || (v.kind() == Kind::Text && pf::EmptyString(v.asText())))
            return std::nullopt;
        refuse("O critério " + Criterion(name) + " deve ser uma data e veio como " + pf::KindName(v.kind()) +
               ": verifique o tipo do parâmetro " + name + " na definição do relatório.");
    }

private:
    std::map<std::string, Variant> values_;
};

// A budget number is a text of up to 10 characters of any kind, as the screen takes it.
std::optional<std::string> Budget(const Values& v, const char* name)
{
    const std::string text(pf::TrimBlanks(v.Text(name)));
    if (text.empty()) return std::nullopt;
    // Measured after trimming and before fitting: a 6-character number with blanks around it
    // counts 6, while 11 characters are refused rather than shortened.
    if (text.size() > 10)
        refuse("O número de " + Criterion(name) + " (\"" + pf::toUtf8(text.substr(0, 20)) + "\") tem " +
               std::to_string(text.size()) + " caracteres; um orçamento tem até 10.");
    return pf::Ajusta(text, 10);
}

// Fitted to 4, in UTF-8; empty text when not given.
std::string Branch(const std::string& text, const char* name)
{
    const std::string fitted = pf::Ajusta(text, 4);
    // Ajusta may return more than 4 characters, and that is refused here. The size is taken in
    // Windows-1252, one byte a character; in UTF-8 "AÇÃO" would count 6 instead of 4, so the
    // conversion comes last.
    if (fitted.size() > 4)
        refuse("O código de " + Criterion(name) + " (\"" + pf::toUtf8(fitted.substr(0, 20)) + "\") tem " +
               std::to_string(fitted.size()) + " caracteres; uma filial tem até 4.");
    return pf::toUtf8(fitted);
}

std::optional<std::vector<std::string>> Codes(const Values& v, const char* listName, const char* flagName,
                                              const char* what)
{
    // No list means no restriction, and the flag is not looked at then. With "T" the list is not
    // parsed, so a malformed one left behind it raises nothing. An empty list without "T" goes on
    // to the refusal below, since taking it for "all" would widen the report unasked.
    if (!v.Has(listName) || v.Lifted(flagName)) return std::nullopt;
    std::vector<std::string> codes;
    try {
        codes = pf::ParseCodeList(v.Text(listName));
    } catch (const pf::Exception& e) {
        // e.message() is already Windows-1252, so it is appended after pf::cp and not passed
        // through it.
        throw pf::Exception(pf::cp(std::string("A lista de ") + what + " do critério " + Criterion(listName) +
                                   " não pôde ser lida. ") +
                            e.message());
    }
    if (codes.empty())
        refuse(std::string("Nenhum código na lista de ") + what + " do critério " + Criterion(listName) +
               "; escolha ao menos um ou \"Todos\".");
    for (std::string& code : codes) code = pf::toUtf8(code);
    return codes;
}

}  // namespace

// The floor drops the time of day: 45292.75 gives "2024-01-01". The parts are padded with zeros,
// so for the years Day accepts the texts sort as the dates do.
std::string IsoDay(double days)
{
    int y = 0, m = 0, d = 0;
    pf::DecodeDate(pf::DateTime{std::floor(days)}, y, m, d);
    char buffer[16];
    std::snprintf(buffer, sizeof buffer, "%04d-%02d-%02d", y, m, d);
    return buffer;
}

ReportCriteria ReadReportCriteria(const std::vector<Variant>& pairs)
{
    // All pairs are checked here, before a criterion is read, so an unknown name is reported ahead
    // of a missing branch.
    const Values v(pairs);
    ReportCriteria c;
    c.branch = Branch(v.Text("P_CDFILIAL"), "P_CDFILIAL");
    if (c.branch.empty()) refuse("A filial do relatório deve ser informada (critério \"Filial\").");
    const std::string process = Branch(v.Text("P_CDFILIPEDORC"), "P_CDFILIPEDORC");
    if (!process.empty()) c.processBranch = process;

    // One bound is enough to apply the criterion: with only P_INIORCA sent, budgetTo stays nullopt
    // and there is no upper limit. The flag is read only when a bound was sent.
    if ((v.Has("P_INIORCA") || v.Has("P_FINORCA")) && !v.Lifted("P_TNRORCAEVENTO")) {
        c.budgetFrom = Budget(v, "P_INIORCA");
        c.budgetTo = Budget(v, "P_FINORCA");
    }
    if ((v.Has("P_INIDTENTRSAID") || v.Has("P_FINDTENTRSAID")) && !v.Lifted("P_TDTENTRSAID")) {
        c.dateFrom = v.Day("P_INIDTENTRSAID");
        c.dateTo = v.Day("P_FINDTENTRSAID");
    }
    c.clients = Codes(v, "P_CDCLIENTE", "P_TCDCLIENTE", "clientes");
    c.departments = Codes(v, "P_CDDEPTO", "P_TCDDEPTO", "departamentos");
    return c;
}

}  // namespace appserver
