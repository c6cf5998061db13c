// The criteria as the report's query parameters: each group filled only when the definition
// declares its guard names, every value of the kind the report reads, and a definition that
// lacks a flag stopped with a message that names it.
#include "CriteriaFixture.h"
#include "CriteriaState.h"
#include "ReportWatch.h"

#include "core/Cp1252.h"
#include "reportkit/ReportDefinition.h"
#include "utils/ClientSettings.h"

#include <QDate>
#include <QFile>
#include <QTemporaryDir>

#include <atomic>
#include <cstring>
#include <fstream>
#include <map>

namespace {

// Atomic because the environment can be read from any thread, and constant-initialised, so
// readings made before main find it ready.
std::atomic<int> processBranchReads{0};

}  // namespace

// The process branch is read from the environment; counting the readings of its variable counts
// the calls that ask for it.
extern "C" __attribute__((visibility("default"))) char* getenv(const char* name)
{
    // The table is walked directly, since calling getenv from here would end up in this same
    // function. The default visibility exports the symbol, so that shared libraries can bind to it
    // as well.
    extern char** environ;
    if (std::strcmp(name, "DGX_PROCESS_BRANCH") == 0) ++processBranchReads;
    // An entry matches when its first n characters equal the name and the next one is the equals
    // sign. For PATH, n is 4: PATHEXT=x fails at index 4, while PATH=/bin yields a pointer to /bin
    // inside the environment itself. Reading index n is within bounds, because equal prefixes mean
    // that the entry has at least n characters before its terminator.
    const size_t n = std::strlen(name);
    for (char** e = environ; e && *e; ++e)
        if (std::strncmp(*e, name, n) == 0 && (*e)[n] == '=') return *e + n + 1;
    return nullptr;
}

namespace dgx::test {
namespace {

using Kind = pf::Variant::Kind;

// The values and flags of the four criteria groups together with the two branch parameters. The
// definitions below declare subsets of these twelve names.
const char* const kAll[] = {"P_CDFILIAL",      "P_CDFILIPEDORC",  "P_INIORCA",     "P_FINORCA",
                            "P_TNRORCAEVENTO", "P_INIDTENTRSAID", "P_FINDTENTRSAID", "P_TDTENTRSAID",
                            "P_CDCLIENTE",     "P_TCDCLIENTE",    "P_CDDEPTO",     "P_TCDDEPTO"};

// Keeps the order of kAll. An empty argument equals none of the names, so AllBut("") gives all
// twelve.
std::vector<std::string> AllBut(const std::string& missing)
{
    std::vector<std::string> names;
    for (const char* n : kAll)
        if (n != missing) names.push_back(n);
    return names;
}

// What a parameter holds: text, a date-time of whole days, or null (never set).
struct Value {
    // The defaulted comparison covers all three members, so text must stay empty for dates and
    // days must stay 0 for texts, or equal values would differ.
    Kind kind;
    std::string text;  // UTF-8
    double days = 0;
    bool operator==(const Value&) const = default;
};
Value Text(const std::string& t) { return {Kind::Text, t}; }
// Days are counted from 30/12/1899, so 31/12/1899 is 1 and 01/02/2024 is 45323.
Value Date(int y, int m, int d) { return {Kind::Date, "", double(QDate(1899, 12, 30).daysTo(QDate(y, m, d)))}; }
// Expected of a parameter that is declared but that the handler did not touch, which differs from
// one set to an empty text.
const Value kNull{Kind::Null, ""};

// Lets a failed comparison print the values readably. It has to sit in the namespace of Value for
// the test library to find it.
std::ostream& operator<<(std::ostream& os, const Value& v)
{
    if (v.kind == Kind::Text) return os << "text '" << v.text << "'";
    if (v.kind == Kind::Date) return os << "date " << v.days;
    return os << pf::KindName(v.kind);
}

// Brings a parameter into the form of the expected values. Texts are turned into UTF-8 to compare
// with the literals here; any other kind keeps just its kind, so an unexpected one shows up as a
// mismatch.
Value Held(const pf::TParam& p)
{
    const pf::Variant& v = p.Value();
    if (v.kind() == Kind::Text) return Text(pf::toUtf8(v.asText()));
    if (v.kind() == Kind::Date) return {Kind::Date, "", v.asDouble()};
    return {v.kind(), ""};
}

class QueryParamsTest : public CriteriaTest {
protected:
    void SetUp() override
    {
        // The base goes first, so that the directory and process branch set below are the ones in
        // force when a test enters the screen.
        CriteriaTest::SetUp();
        ASSERT_TRUE(reports_.isValid());
        qputenv("DGX_REPORT_DIR", reports_.path().toUtf8());
        // A process branch other than the screen's, to tell the two apart.
        qputenv("DGX_PROCESS_BRANCH", "0007");
        Install(std::vector<std::string>(std::begin(kAll), std::end(kAll)));
    }

    std::string Path() const { return reports_.path().toStdString() + "/DGX512.json"; }

    // The shipped definition with its parameter list replaced by these names.
    void Install(const std::vector<std::string>& names)
    {
        // Loaded afresh from the source tree on each call, so one installed parameter list does
        // not build on the one before, and the shipped file itself is not written.
        pf::ReportDefinition def = pf::LoadReportDefinition(DGX_SOURCE_DIR "/Cli_dgx51200/report/DGX512.json");
        def.params.clear();
        for (const auto& n : names) {
            // The two date values are declared as date-time and everything else as text, the date
            // flag included.
            const bool date = n == "P_INIDTENTRSAID" || n == "P_FINDTENTRSAID";
            def.params.push_back({n, date ? pf::TFieldType::ftDateTime : pf::TFieldType::ftString});
        }
        pf::SaveReportDefinition(def, Path());
    }

    // One directory per test, deleted with its contents when the fixture goes away.
    QTemporaryDir reports_;
};

TEST_F(QueryParamsTest, EachDeclaredGroupGetsTheCriteriaAndTheRestStaysUntouched)
{
    struct State {
        const char* what;
        CriteriaState criteria;
        std::map<std::string, Value> values;  // of all twelve when every guard passes
    };
    const State states[] = {
        {"budget empty, both dates, clients Todos with stale codes, departments Lista",
         {"0003", "", "", "01/02/2024", "29/02/2024", false, "'C1'", true, "'001','002'"},
         {{"P_CDFILIAL", Text("0003")}, {"P_CDFILIPEDORC", Text("0007")},
          {"P_INIORCA", Text("")}, {"P_FINORCA", Text("")}, {"P_TNRORCAEVENTO", Text("T")},
          {"P_INIDTENTRSAID", Date(2024, 2, 1)}, {"P_FINDTENTRSAID", Date(2024, 2, 29)}, {"P_TDTENTRSAID", Text("")},
          {"P_CDCLIENTE", Text("")}, {"P_TCDCLIENTE", Text("T")},
          {"P_CDDEPTO", Text("'001','002'")}, {"P_TCDDEPTO", Text("")}}},
        {"first budget only, first date only, clients Lista, departments Todos with stale codes",
         {"12", "0000000005", "", "01/02/2024", "", true, "'C1','C''2'", false, "'009'"},
         {{"P_CDFILIAL", Text("12")}, {"P_CDFILIPEDORC", Text("0007")},
          {"P_INIORCA", Text("0000000005")}, {"P_FINORCA", Text("")}, {"P_TNRORCAEVENTO", Text("")},
          {"P_INIDTENTRSAID", Text("")}, {"P_FINDTENTRSAID", Text("")}, {"P_TDTENTRSAID", Text("T")},
          {"P_CDCLIENTE", Text("'C1','C''2'")}, {"P_TCDCLIENTE", Text("")},
          {"P_CDDEPTO", Text("")}, {"P_TCDDEPTO", Text("T")}}},
        {"last budget only, last date only, both Lista without codes",
         {"", "", "0000000009", "", "30/12/1899", true, "", true, ""},
         {{"P_CDFILIAL", Text("")}, {"P_CDFILIPEDORC", Text("0007")},
          {"P_INIORCA", Text("")}, {"P_FINORCA", Text("0000000009")}, {"P_TNRORCAEVENTO", Text("")},
          {"P_INIDTENTRSAID", Text("")}, {"P_FINDTENTRSAID", Text("")}, {"P_TDTENTRSAID", Text("T")},
          {"P_CDCLIENTE", Text("")}, {"P_TCDCLIENTE", Text("")},
          {"P_CDDEPTO", Text("")}, {"P_TCDDEPTO", Text("")}}},
        {"both budget numbers, day 0 to a later date, both Todos",
         {"0001", "0000000001", "0000000009", "30/12/1899", "31/12/1899", false, "", false, ""},
         {{"P_CDFILIAL", Text("0001")}, {"P_CDFILIPEDORC", Text("0007")},
          {"P_INIORCA", Text("0000000001")}, {"P_FINORCA", Text("0000000009")}, {"P_TNRORCAEVENTO", Text("")},
          {"P_INIDTENTRSAID", Date(1899, 12, 30)}, {"P_FINDTENTRSAID", Date(1899, 12, 31)}, {"P_TDTENTRSAID", Text("")},
          {"P_CDCLIENTE", Text("")}, {"P_TCDCLIENTE", Text("T")},
          {"P_CDDEPTO", Text("")}, {"P_TCDDEPTO", Text("T")}}},
    };
    struct Definition {
        const char* what;
        std::vector<std::string> declared;
        std::vector<std::string> set;  // the declared names the handler sets
        const char* missing;           // the flag whose absence ends the call, or nullptr
    };
    // The three names of a range group: both values are its guard, the third is its flag.
    const std::vector<std::string> budget = {"P_INIORCA", "P_FINORCA", "P_TNRORCAEVENTO"};
    const std::vector<std::string> dates = {"P_INIDTENTRSAID", "P_FINDTENTRSAID", "P_TDTENTRSAID"};
    // A range group needs both of its value names, whereas the client and department groups need
    // just P_CDCLIENTE or P_CDDEPTO. A flag without its guard is left null and is no error; a
    // guard without its flag stops the call. The rows with a missing flag also pin the order:
    // without P_TNRORCAEVENTO the branches and both budget numbers are already set, but dates,
    // clients and departments are not. The department group is declared flag first to show that
    // the order of declaration does not matter.
    const Definition definitions[] = {
        {"all twelve", AllBut(""), AllBut(""), nullptr},
        {"none", {}, {}, nullptr},
        {"branch", {"P_CDFILIAL"}, {"P_CDFILIAL"}, nullptr},
        {"process branch", {"P_CDFILIPEDORC"}, {"P_CDFILIPEDORC"}, nullptr},
        {"budget group", budget, budget, nullptr},
        {"date group", dates, dates, nullptr},
        {"client group", {"P_CDCLIENTE", "P_TCDCLIENTE"}, {"P_CDCLIENTE", "P_TCDCLIENTE"}, nullptr},
        {"department group", {"P_TCDDEPTO", "P_CDDEPTO"}, {"P_TCDDEPTO", "P_CDDEPTO"}, nullptr},
        {"first guard names without the second, flags without their guard",
         {"P_INIORCA", "P_TNRORCAEVENTO", "P_INIDTENTRSAID", "P_TDTENTRSAID", "P_TCDCLIENTE", "P_TCDDEPTO"}, {}, nullptr},
        {"second guard names without the first",
         {"P_FINORCA", "P_TNRORCAEVENTO", "P_FINDTENTRSAID", "P_TDTENTRSAID"}, {}, nullptr},
        {"budget flag missing", AllBut("P_TNRORCAEVENTO"), {"P_CDFILIAL", "P_CDFILIPEDORC", "P_INIORCA", "P_FINORCA"},
         "P_TNRORCAEVENTO"},
        {"date flag missing", AllBut("P_TDTENTRSAID"),
         {"P_CDFILIAL", "P_CDFILIPEDORC", "P_INIORCA", "P_FINORCA", "P_TNRORCAEVENTO", "P_INIDTENTRSAID",
          "P_FINDTENTRSAID"},
         "P_TDTENTRSAID"},
        {"client flag missing", AllBut("P_TCDCLIENTE"),
         {"P_CDFILIAL", "P_CDFILIPEDORC", "P_INIORCA", "P_FINORCA", "P_TNRORCAEVENTO", "P_INIDTENTRSAID",
          "P_FINDTENTRSAID", "P_TDTENTRSAID", "P_CDCLIENTE"},
         "P_TCDCLIENTE"},
        {"department flag missing", AllBut("P_TCDDEPTO"), AllBut("P_TCDDEPTO"), "P_TCDDEPTO"},
    };
    Enter(pf::Variant(), [&](TfrmDevGerRel& f) {
        // Lives inside the callback, so its destructor restores the handlers while the form still
        // exists.
        ReportWatch watch(f);
        // The count below counts what it should: one reading per asking.
        int before = processBranchReads;
        // Also proves that the replaced getenv is the one FiliProc reaches; otherwise the count
        // would not move.
        ASSERT_EQ(pf::FiliProc(), "0007");
        ASSERT_EQ(processBranchReads - before, 1);
        int round = 0;
        for (const Definition& d : definitions) {
            Install(d.declared);
            // GetQueryParams is called directly below, so the definition just installed has to be
            // handed to the component by hand.
            f.rpddPadrao->SetDefinition(pf::LoadReportDefinition(Path()));
            for (const State& s : states) {
                SCOPED_TRACE(std::string(d.what) + " / " + s.what);
                Apply(f, s.criteria);
                watch.Forget();
                // Round 1 passes false and round 2 true, so a handler that wrote a fixed value
                // into the Boolean would be caught.
                watch.flagIn = ++round % 2 == 0;
                before = processBranchReads;
                const Outcome out = Run([&] { f.rpddPadrao->GetQueryParams(); });
                EXPECT_EQ(processBranchReads - before, 1) << "the process branch is asked once per call";
                EXPECT_FALSE(out.aborted);
                if (d.missing) {
                    // The handler's own wording is expected here, without the sentence that the
                    // button's action puts around it.
                    EXPECT_EQ(out.error, std::string("Parâmetro '") + d.missing + "' não encontrado.");
                } else {
                    EXPECT_FALSE(out.failed) << out.error;
                }
                // The watch records a request even when the handler throws, so there is one entry
                // in both outcomes.
                ASSERT_EQ(watch.requests.size(), 1u);
                const auto& r = watch.requests[0];
                EXPECT_EQ(r.failed, d.missing != nullptr);
                if (!d.missing) {
                    EXPECT_EQ(r.flag, watch.flagIn) << "the Boolean comes back as it came";
                }
                ASSERT_EQ(r.params.Count(), static_cast<int>(d.declared.size())) << "no parameter is added";
                for (const std::string& name : d.declared) {
                    const bool set = std::find(d.set.begin(), d.set.end(), name) != d.set.end();
                    // After a missing flag, the names the handler had not reached yet are expected
                    // to be null as well.
                    EXPECT_EQ(Held(r.params.ParamByName(name)), set ? s.values.at(name) : kNull) << name;
                }
            }
        }
    });
    EXPECT_TRUE(Messages().empty());
}

TEST_F(QueryParamsTest, AMissingFlagIsToldByNameAndTheScreenStaysUsable)
{
    Install(AllBut("P_TCDCLIENTE"));
    Enter(pf::Variant(), [&](TfrmDevGerRel& f) {
        ReportWatch watch(f);
        // The client list is chosen and filled, so the criteria checks pass and the click gets as
        // far as filling the parameters.
        Apply(f, {"1", "", "", "", "", true, "'00000001'", false, ""});
        Click(f.sbtPreview);
        EXPECT_EQ(NewMessages(), std::vector<std::string>{
                                     "Não foi possível preencher os parâmetros do relatório 'DGX512': Parâmetro "
                                     "'P_TCDCLIENTE' não encontrado. Verifique a definição do relatório."});
        EXPECT_TRUE(watch.opened.empty());
        // The focus is still where Apply left it: this failure lies in the definition and points
        // at no field.
        EXPECT_EQ(Focused(f), "rdbTClie");
        EXPECT_TRUE(f.rdbLClie->Checked());
        EXPECT_EQ(Cli_dgx51200::stClie, "'00000001'");

        // The definition put right, the next click runs the report.
        Install(AllBut(""));
        // The failed click left its own request in the watch; without this the count below would
        // be two.
        watch.Forget();
        Click(f.sbtPreview);
        EXPECT_TRUE(NewMessages().empty());
        // No SetDefinition was needed, so the click itself must have read the file again.
        ASSERT_EQ(watch.requests.size(), 1u);
        EXPECT_EQ(Held(watch.requests[0].params.ParamByName("P_CDCLIENTE")), Text("'00000001'"));
        EXPECT_EQ(Held(watch.requests[0].params.ParamByName("P_TCDCLIENTE")), Text(""));
        ASSERT_EQ(watch.opened.size(), 1u);
        // Searching backwards from position 0 tests for a prefix, as the title goes on after the
        // report name.
        EXPECT_EQ(watch.opened[0].rfind("Visualizar: DGX512", 0), 0u) << watch.opened[0];
    });
}

}  // namespace
}  // namespace dgx::test
