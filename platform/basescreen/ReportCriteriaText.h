#pragma once
#include "core/Api.h"
#include "core/DataPacket.h"
#include "reportkit/Params.h"
#include "reportkit/ReportDefinition.h"

#include <map>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace pf {

// The names the server gives the codes of the criteria (Windows-1252), by the parameter that
// holds the code and the code: the report's header names every code with them, also when the
// report has no rows.
class PF_API CriteriaNames {
public:
    // From the names packet of the report method (fields CDPARAM, CDVALOR, NMVALOR; see the
    // wire's description). Throws pf::Exception for a packet without those fields.
    static CriteriaNames FromPacket(const DataPacket& packet);

    void Add(std::string_view param, std::string code, std::string name);
    // The name of the code of that parameter (its name compared without regard to case), or
    // nullptr when the server gave none.
    const std::string* Find(std::string_view param, std::string_view code) const;

private:
    std::map<std::pair<std::string, std::string>, std::string> names_;
};

// The criteria lines of the report's header as the user chose them (Windows-1252): a value
// with its name, a range "from a to", a list of codes with their names, or "Todos" when the
// criterion's flag lifts it (or a value criterion has no value). Names come from the server's
// names, then from the rows.
PF_API std::vector<std::pair<std::string, std::string>> DescribeCriteria(const ReportDefinition& definition,
                                                                  const TParams& params, const DataPacket& data,
                                                                  const CriteriaNames& names = CriteriaNames());

}  // namespace pf
