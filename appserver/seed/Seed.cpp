/*
 * Fills four tables with generated rows, all drawn from one random sequence with a fixed start, so
 * adding, removing or moving a draw changes the values that follow it. Branches go in first, then
 * each branch's departments, then clients, and last the returns, which refer only to codes the
 * earlier steps kept in memory. Each table is flushed before rows of the next are added.
 */
#include "seed/Seed.h"

#include "database/BatchInsert.h"
#include "seed/SeedNames.h"
#include "seed/SeedRandom.h"
#include "seed/TaxId.h"

#include <chrono>
#include <cstdio>
#include <set>
#include <string>
#include <vector>

namespace appserver {
namespace {

constexpr std::uint64_t kSeed = 51200;

// Pads with zeros on the left: 7 at width 8 gives "00000007". A number longer than width is kept
// whole, not cut.
std::string Padded(std::uint64_t number, int width)
{
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%0*llu", width, static_cast<unsigned long long>(number));
    return buffer;
}

std::string IsoDate(std::chrono::sys_days day)
{
    const std::chrono::year_month_day ymd(day);
    char buffer[16];
    std::snprintf(buffer, sizeof buffer, "%04d-%02u-%02u", static_cast<int>(ymd.year()),
                  static_cast<unsigned>(ymd.month()), static_cast<unsigned>(ymd.day()));
    return buffer;
}

// The branch's departments: Vendas always, and a few others.
std::vector<std::string> PickDepartments(SeedRandom& random)
{
    // The first department is taken without a draw because codes is still empty, so the list has
    // at least one entry for the returns to pick from.
    std::vector<std::string> codes;
    for (const CodeName& d : DemoDepartments())
        if (codes.empty() || random.Chance(55)) codes.push_back(d.code);
    return codes;
}

// Registration numbers are unique; the odd repeat of the random digits is drawn again.
std::string NewRegistration(SeedRandom& random, bool legal, std::set<std::string>& used)
{
    for (;;) {
        std::string number;
        if (legal) {
            // Twelve digits go in, eight random ones and 0001, which in a CNPJ stands for the head
            // office.
            number = CompleteCnpj(random.Digits(8) + "0001");
        } else {
            const std::string nine = random.Digits(9);
            // A CPF of one digit repeated passes the digit test but is never issued.
            if (nine.find_first_not_of(nine[0]) == std::string::npos) continue;
            number = CompleteCpf(nine);
        }
        if (used.insert(number).second) return number;
    }
}

}  // namespace

// Integer division drops the remainder: 3000 clients give 3000 + 1000 = 4000 returns, and 100
// clients give 133.
SeedSize SeedOfClients(int clients) { return {clients, clients + clients / 3}; }

void SeedDemoData(Connection& db, const SeedSize& size)
{
    SeedRandom random(kSeed);

    const auto branches = DemoBranches();
    BatchInsert branchRows(db, "FILIAL", {"CDFILIAL", "NMFILIAL"});
    for (const CodeName& b : branches) branchRows.Text(b.code).Text(b.name);
    branchRows.Flush();

    std::vector<std::vector<std::string>> departmentsOf;
    BatchInsert departmentRows(db, "DEPARTAMENTO", {"CDFILIAL", "CDDEPTO", "NMDEPTO"});
    for (const CodeName& b : branches) {
        departmentsOf.push_back(PickDepartments(random));
        for (const std::string& code : departmentsOf.back()) {
            // A code doubles as a position: "005" is read as 5 and picks entry 4. The department
            // table must therefore stay numbered from 1 without gaps, in order.
            const CodeName& d = DemoDepartments()[std::stoi(code) - 1];
            departmentRows.Text(b.code).Text(d.code).Text(d.name);
        }
    }
    departmentRows.Flush();

    std::vector<std::string> clientCodes;
    clientCodes.reserve(size.clients);
    std::set<std::string> registrations;
    BatchInsert clientRows(db, "CLIENTE", {"CDCLIENTE", "NMCLIENTE", "IDTPIJURCLIE", "NRINSJURCLIE"});
    for (int i = 0; i < size.clients; ++i) {
        const bool legal = random.Chance(35);
        const std::string name = legal ? CompanyName(random) : PersonName(random);
        const std::string registration = NewRegistration(random, legal, registrations);
        clientCodes.push_back(Padded(i + 1, 8));
        clientRows.Text(clientCodes.back()).Text(name).Text(legal ? "J" : "F").Text(registration);
    }
    clientRows.Flush();

    // Budget numbers run per branch from a starting point of their own, ten digits wide.
    std::vector<std::uint64_t> nextBudget;
    for (std::size_t b = 0; b < branches.size(); ++b) nextBudget.push_back(random.Between(1, 90000) * 1000ull);
    const std::chrono::sys_days firstDay = std::chrono::year{2023} / 1 / 1;
    BatchInsert returnRows(db, "DEVOLUCAO",
                           {"CDFILIAL", "NRORCA", "CDFILIPEDORC", "DTENTRSAID", "CDCLIENTE",
                            "CDDEPTO", "QTDEVOLVIDA", "VRDEVOLVIDO"});
    // Without clients there is no code to pick, so no return is written, whatever size.returns
    // says.
    for (int i = 0; i < size.returns && !clientCodes.empty(); ++i) {
        const std::size_t b = random.Below(branches.size());
        // A step of at least 1 keeps the numbers of a branch rising and free of repeats: from
        // 42000, steps of 5 and 40 give 42005 and 42045.
        nextBudget[b] += random.Between(1, 40);
        // The second draw covers all branches, b included, so the two match a little more often
        // than the 80 suggests.
        const std::size_t ordering = random.Chance(80) ? b : random.Below(branches.size());
        const auto& departments = departmentsOf[b];
        const int quantity = random.Between(1, 40);
        const int centsEach = random.Between(500, 90000);
        // Offsets 0 to 730 span the 365 days of 2023 and the 366 of 2024, so the last possible day
        // is 2024-12-31.
        const auto day = firstDay + std::chrono::days(random.Below(731));
        const std::string& client = clientCodes[random.Below(clientCodes.size())];
        // Picked from the departments of branch b only, so the row names a pair that was written
        // to DEPARTAMENTO.
        const std::string& department = departments[random.Below(departments.size())];
        // The amount is multiplied in cents and divided once at the end: 3 items at 1250 cents
        // give 37.5.
        returnRows.Text(branches[b].code)
            .Text(Padded(nextBudget[b], 10))
            .Text(branches[ordering].code)
            .Text(IsoDate(day))
            .Text(client)
            .Text(department)
            .Int(quantity)
            .Double(static_cast<double>(quantity) * centsEach / 100.0);
    }
    returnRows.Flush();
}

}  // namespace appserver
