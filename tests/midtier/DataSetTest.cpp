/*
 * Exercises a client dataset that a JSON layout builds together with its persistent fields and a
 * data source. The fixture writes the layout to a temporary directory, loads it into a form whose
 * handler formats one field, and keeps pointers to the dataset and two of its fields. The tests
 * build packets with a writer, hand them to SetData and read the outcome back through the fields.
 * The fields hold no row of their own: they read the row the dataset is on, so moving the cursor
 * changes what they return.
 */
#include "core/Cp1252.h"
#include "components/Layout.h"
#include "midtier/TClientDataSet.h"
#include "midtier/TDataSource.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <fstream>

using namespace pf;

namespace {

// The client list as a form declares it: a dataset, its persistent fields and a data source,
// with the registration number shown through a handler of the form.
const char* kLayout = R"({"object": "frm", "class": "TComponent",
  "children": [
    {"object": "cdsCliePesq", "class": "TClientDataSet", "Aggregates": [], "Params": [],
     "children": [
       {"object": "cdsCliePesqIDMARCADO", "class": "TStringField", "FieldName": "IDMARCADO", "Size": 1,
        "DisplayWidth": 3, "FixedChar": true},
       {"object": "cdsCliePesqNRINSJURCLIE", "class": "TStringField", "FieldName": "NRINSJURCLIE", "Size": 20,
        "DisplayLabel": "Nr. Inscrição", "DisplayWidth": 22, "OnGetText": "NrGetText"},
       {"object": "cdsCliePesqCDCLIENTE", "class": "TStringField", "FieldName": "CDCLIENTE", "Size": 21,
        "DisplayLabel": "Código", "Visible": false},
       {"object": "cdsCliePesqIDTPIJURCLIE", "class": "TStringField", "FieldName": "IDTPIJURCLIE", "Size": 1,
        "Visible": false}
     ]},
    {"object": "dtsCliePesq", "class": "TDataSource", "DataSet": "cdsCliePesq"}
  ]})";

struct Row {
    std::string mark, number, code, type;
};

// Values go in by position, so the AddText calls must follow the order of the field list.
// NMCLIENTE has no field in the layout, so these packets also carry a column the dataset does not
// declare. A numberSize of 21 exceeds the 20 declared for NRINSJURCLIE, which is how a refusal is
// provoked.
Variant clientPacket(const std::vector<Row>& rows, int numberSize = 20)
{
    PacketWriter w({{"IDMARCADO", FieldType::String, 1},
                    {"NRINSJURCLIE", FieldType::String, numberSize},
                    {"CDCLIENTE", FieldType::String, 21},
                    {"NMCLIENTE", FieldType::String, 50},
                    {"IDTPIJURCLIE", FieldType::String, 1}});
    for (const Row& r : rows) {
        w.AddText(r.mark);
        w.AddText(r.number);
        w.AddText(r.code);
        w.AddText("Cliente " + r.code);
        w.AddText(r.type);
    }
    return Variant(Blob{w.Finish()});
}

// The values form one flat list, row after row, so their count must be a multiple of the field
// count. They are all added as text, which suits string fields only.
Variant packetOf(std::vector<FieldDef> fields, const std::vector<std::string>& values)
{
    PacketWriter w(std::move(fields));
    for (const std::string& v : values) w.AddText(v);
    return Variant(Blob{w.Finish()});
}

// The handler is registered in the constructor, so its name is already known when SetUp loads the
// layout that refers to it.
class TForm : public TComponent {
public:
    TForm()
    {
        Handlers().Add<TFieldGetTextEvent>("NrGetText", [this](TField* f, std::string& text, bool display) {
            // As the screen does it: reads another field of the same row.
            const std::string type = FindAs<TField>("cdsCliePesqIDTPIJURCLIE")->AsString();
            // AsString gives the raw value and does not go through the handler, so this does not
            // call itself again. For type "F" and number 123 the display text is "CPF 123" and the
            // edit text has the suffix as well.
            text = (type == "F" ? "CPF " : "CNPJ ") + f->AsString() + (display ? "" : " (edição)");
        });
    }
};

class DataSetTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        const std::string path = dir.path().toStdString() + "/form.json";
        // The temporary stream is destroyed at the end of this statement, which flushes and closes
        // the file before LoadLayouts reads it.
        std::ofstream(path) << kLayout;
        LoadLayouts(form, {path});
        cds = form.FindAs<TClientDataSet>("cdsCliePesq");
        number = form.FindAs<TField>("cdsCliePesqNRINSJURCLIE");
        code = form.FindAs<TField>("cdsCliePesqCDCLIENTE");
        // A fatal failure in SetUp keeps the test body from running, so the tests may use the
        // three pointers unchecked.
        ASSERT_TRUE(cds && number && code);
    }

    // Moves the cursor and leaves the dataset at Eof, so a test must check the current row before
    // it calls this.
    std::vector<std::string> codes()
    {
        std::vector<std::string> out;
        for (cds->First(); !cds->Eof(); cds->Next()) out.push_back(code->AsString());
        return out;
    }

    QTemporaryDir dir;
    TForm form;
    TClientDataSet* cds = nullptr;
    TField* number = nullptr;
    TField* code = nullptr;
};

// Settings left out of the layout take defaults: the label falls back to the field name, the
// display width to the size (21 for CDCLIENTE) and visibility to true.
TEST_F(DataSetTest, LayoutDeclaresTheFieldsInOrderWithTheirSettings)
{
    ASSERT_EQ(cds->Fields().size(), 4u);
    EXPECT_EQ(cds->Fields()[0]->FieldName(), "IDMARCADO");
    EXPECT_EQ(cds->Fields()[3]->FieldName(), "IDTPIJURCLIE");
    const TField& mark = cds->FieldByName("IDMARCADO");
    EXPECT_EQ(mark.DisplayLabel(), "IDMARCADO");
    EXPECT_EQ(mark.DisplayWidth(), 3);
    EXPECT_TRUE(mark.FixedChar());
    EXPECT_EQ(number->DisplayLabel(), cp("Nr. Inscrição"));
    EXPECT_EQ(number->DisplayWidth(), 22);
    EXPECT_EQ(code->DisplayWidth(), 21);
    EXPECT_FALSE(code->Visible());
    EXPECT_TRUE(number->Visible());
    EXPECT_EQ(code->DataSet(), cds);
    EXPECT_EQ(form.FindAs<TDataSource>("dtsCliePesq")->DataSet(), cds);
    EXPECT_FALSE(cds->Active());
}

// The cursor is moved to row 2 first, so that finding row 1 after the second packet proves a
// reset.
TEST_F(DataSetTest, SetDataReplacesTheContentAndOpensOnTheFirstRow)
{
    cds->SetData(clientPacket({{"", "111", "A1", "F"}, {"", "222", "A2", "J"}}));
    cds->Next();
    ASSERT_EQ(cds->RecNo(), 2);
    cds->SetData(clientPacket({{"", "333", "B1", "J"}, {"", "444", "B2", "J"}, {"", "555", "B3", "F"}}));
    EXPECT_TRUE(cds->Active());
    EXPECT_EQ(cds->RecordCount(), 3);
    EXPECT_EQ(cds->RecNo(), 1);
    EXPECT_EQ(code->AsString(), "B1");
    EXPECT_EQ(codes(), (std::vector<std::string>{"B1", "B2", "B3"}));
}

// The cursor waits on row 2, so a load that cleared or reopened the dataset before failing would
// show in the count, the row number or the code. The cases share one dataset, and each must leave
// it fit for the next.
TEST_F(DataSetTest, ARefusedPacketLeavesTheDatasetAsItWas)
{
    cds->SetData(clientPacket({{"", "111", "A1", "F"}, {"", "222", "A2", "J"}}));
    cds->Next();
    const struct {
        const char* name;
        Variant data;
        // Text the exception must contain: the field at fault, or the dataset's name when the
        // value cannot be read as a packet at all.
        const char* mustName;
    } cases[] = {
        {"lacks a field", packetOf({{"IDMARCADO", FieldType::String, 1}, {"NRINSJURCLIE", FieldType::String, 20},
                                    {"IDTPIJURCLIE", FieldType::String, 1}}, {"", "1", "F"}),
         "CDCLIENTE"},
        {"field of another type", [] {
             // No rows are written, so the refusal has to come from the field definitions and not
             // from a value.
             PacketWriter w({{"IDMARCADO", FieldType::String, 1}, {"NRINSJURCLIE", FieldType::Integer, 0},
                             {"CDCLIENTE", FieldType::String, 21}, {"IDTPIJURCLIE", FieldType::String, 1}});
             return Variant(Blob{w.Finish()});
         }(),
         "NRINSJURCLIE"},
        {"field larger than declared", clientPacket({{"", "1", "Z", "F"}}, 21), "NRINSJURCLIE"},
        {"malformed bytes", Variant(Blob{"\x94\x01"}), "cdsCliePesq"},
        {"not bytes", Variant("texto"), "cdsCliePesq"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        try {
            cds->SetData(c.data);
            // This failure is not fatal, so the state checks below still run for a packet that was
            // wrongly accepted.
            ADD_FAILURE() << "accepted";
        } catch (const Exception& e) {
            EXPECT_NE(std::string(e.what()).find(c.mustName), std::string::npos) << e.what();
        }
        EXPECT_TRUE(cds->Active());
        EXPECT_EQ(cds->RecordCount(), 2);
        EXPECT_EQ(cds->RecNo(), 2);
        EXPECT_EQ(code->AsString(), "A2");
    }
}

// Fields are matched by name, ignoring case, and not by position: "C9" is the second value here
// but reaches CDCLIENTE, the third declared field. EXTRA is passed over, and sizes 8 and 14 fit
// into the declared 21 and 20.
TEST_F(DataSetTest, APacketMayHoldMoreFieldsInAnotherOrderAndSmallerSizes)
{
    cds->SetData(packetOf({{"EXTRA", FieldType::String, 5}, {"cdcliente", FieldType::String, 8},
                           {"IDTPIJURCLIE", FieldType::String, 1}, {"NRINSJURCLIE", FieldType::String, 14},
                           {"IDMARCADO", FieldType::String, 1}},
                          {"x", "C9", "J", "12345678000199", "S"}));
    EXPECT_EQ(code->AsString(), "C9");
    EXPECT_EQ(number->AsString(), "12345678000199");
    EXPECT_EQ(cds->FieldByName("IDMARCADO").AsString(), "S");
}

// One row is loaded first so that the empty packet has something to clear. An empty dataset is
// still active, but it has no current row: RecNo is 0 and Eof holds at once.
TEST_F(DataSetTest, AnEmptyPacketReadsAsEmptyTexts)
{
    cds->SetData(clientPacket({{"", "1", "A1", "F"}}));
    cds->SetData(clientPacket({}));
    EXPECT_TRUE(cds->Active());
    EXPECT_TRUE(cds->IsEmpty());
    EXPECT_EQ(cds->RecNo(), 0);
    EXPECT_TRUE(cds->Eof());
    for (TField* f : cds->Fields()) {
        EXPECT_EQ(f->AsString(), "");
        EXPECT_TRUE(f->IsNull());
    }
    EXPECT_EQ(code->Text(), "");
}

// Reading a field is tolerated both before the first open and after Close, whereas moving the
// cursor of a closed dataset throws.
TEST_F(DataSetTest, FieldsOfAClosedDatasetReadEmpty)
{
    EXPECT_EQ(code->AsString(), "");
    cds->SetData(clientPacket({{"", "1", "A1", "F"}}));
    cds->Close();
    EXPECT_FALSE(cds->Active());
    EXPECT_TRUE(cds->IsEmpty());
    EXPECT_EQ(code->AsString(), "");
    EXPECT_THROW(cds->Next(), Exception);
}

// Eof is not set by standing on the last row, only by a Next that finds no further one, and the
// last row then stays readable. Loops of the form used in codes() rely on this to include it.
// SetRecNo accepts 1 to the row count, and a refused number leaves the cursor alone.
TEST_F(DataSetTest, NavigationMovesThroughTheRows)
{
    cds->SetData(clientPacket({{"", "1", "A1", "F"}, {"", "2", "A2", "F"}, {"", "3", "A3", "F"}}));
    cds->SetRecNo(3);
    EXPECT_FALSE(cds->Eof());
    EXPECT_EQ(code->AsString(), "A3");
    cds->Next();
    EXPECT_TRUE(cds->Eof());
    EXPECT_EQ(cds->RecNo(), 3);
    EXPECT_EQ(code->AsString(), "A3");
    cds->SetRecNo(1);
    EXPECT_EQ(code->AsString(), "A1");
    EXPECT_THROW(cds->SetRecNo(4), Exception);
    EXPECT_THROW(cds->SetRecNo(0), Exception);
    EXPECT_EQ(cds->RecNo(), 1);
}

// DisplayText calls the handler with display true and Text with false, hence the suffix, while
// AsString bypasses it.
TEST_F(DataSetTest, OnGetTextSeesTheRowTheDatasetIsOn)
{
    cds->SetData(clientPacket({{"", "12345678901", "A1", "F"}, {"", "12345678000199", "A2", "J"}}));
    EXPECT_EQ(number->DisplayText(), "CPF 12345678901");
    EXPECT_EQ(number->Text(), "CPF 12345678901 (edição)");
    EXPECT_EQ(number->AsString(), "12345678901");
    cds->Next();
    EXPECT_EQ(number->DisplayText(), "CNPJ 12345678000199");
    // Without a handler the texts are the raw value.
    EXPECT_EQ(code->DisplayText(), "A2");
    EXPECT_EQ(code->Text(), "A2");
}

// For an undeclared name FindField returns null, while FieldByName throws and quotes both the
// field and the dataset.
TEST_F(DataSetTest, FieldLookupByName)
{
    EXPECT_EQ(cds->FindField("cdcliente"), code);
    EXPECT_EQ(cds->FindField("NMCLIENTE"), nullptr);
    try {
        cds->FieldByName("NMCLIENTE");
        FAIL();
    } catch (const Exception& e) {
        EXPECT_NE(std::string(e.what()).find("'NMCLIENTE'"), std::string::npos);
        EXPECT_NE(std::string(e.what()).find("'cdsCliePesq'"), std::string::npos);
    }
}

// The fields are not destroyed with the dataset. Its destruction must clear the link held by the
// field and by the data source, or these reads would follow a dangling pointer.
TEST_F(DataSetTest, AFieldOutlivingItsDatasetReadsEmpty)
{
    cds->SetData(clientPacket({{"", "1", "A1", "F"}}));
    delete cds;
    EXPECT_EQ(code->DataSet(), nullptr);
    EXPECT_EQ(code->AsString(), "");
    EXPECT_EQ(form.FindAs<TDataSource>("dtsCliePesq")->DataSet(), nullptr);
}

// Each case loads into a fresh root, so components left by one failed load cannot affect the next.
TEST(DataSetLayout, NonEmptyAggregatesAndFieldsOutsideADatasetAreRefused)
{
    QTemporaryDir dir;
    const struct {
        const char* name;
        const char* json;
    } cases[] = {
        {"aggregates", R"({"object": "f", "class": "TComponent", "children": [
            {"object": "cds", "class": "TClientDataSet", "Aggregates": [{"x": 1}]}]})"},
        {"field outside", R"({"object": "f", "class": "TComponent", "children": [
            {"object": "fld", "class": "TStringField", "FieldName": "A", "Size": 1}]})"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = dir.path().toStdString() + "/" + c.name + ".json";
        std::ofstream(path) << c.json;
        TComponent root;
        EXPECT_THROW(LoadLayouts(root, {path}), Exception);
    }
}

}  // namespace
