/*
 * Builds an in-memory client dataset for tests of the multi-select list. SetUp creates a dataset,
 * its string fields and a data source, each made with owner_ as owner; Load then packs rows into a
 * data packet and hands it to the dataset. A derived fixture must run this SetUp before it calls
 * Load, and the tests open the list over source_.
 */
#pragma once
#include "GuiTest.h"
#include "core/Cp1252.h"
#include "core/DataPacket.h"
#include "midtier/TClientDataSet.h"
#include "midtier/TDataSource.h"
#include "midtier/TField.h"

#include <string>
#include <vector>

namespace utils_test {

// A client list as the screens load it: mark column, registration number (shown), client code
// (the hidden key), name (shown) and person type (hidden).
struct Client {
    // Plain pointers: the strings behind them must stay alive until Load returns.
    const char* code;
    const char* number;
    const char* name;  // UTF-8
    const char* type;
};

class ListTest : public dgx::test::GuiTest {
protected:
    void SetUp() override
    {
        GuiTest::SetUp();
        owner_ = new pf::TComponent;
        dataSet_ = new pf::TClientDataSet(owner_);
        dataSet_->SetName("cdsCliePesq");
        mark_ = field("IDMARCADO", 1, "", 3, true);
        number_ = field("NRINSJURCLIE", 20, pf::cp("Nr. Inscrição"), 22, true);
        code_ = field("CDCLIENTE", 21, pf::cp("Código"), 0, false);
        name_ = field("NMCLIENTE", 50, "Nome", 55, true);
        type_ = field("IDTPIJURCLIE", 1, "", 0, false);
        source_ = new pf::TDataSource(owner_);
        source_->SetDataSet(dataSet_);
    }
    void TearDown() override
    {
        // The dataset, source and fields were all created with owner_, so this one delete is their
        // whole cleanup.
        delete owner_;
        GuiTest::TearDown();
    }

    void Load(const std::vector<Client>& rows)
    {
        // Names and sizes repeat the fields made in SetUp. The AddText calls below must follow
        // this column order, number before code, while Client holds code before number.
        pf::PacketWriter w({{"IDMARCADO", pf::FieldType::String, 1},
                            {"NRINSJURCLIE", pf::FieldType::String, 20},
                            {"CDCLIENTE", pf::FieldType::String, 21},
                            {"NMCLIENTE", pf::FieldType::String, 50},
                            {"IDTPIJURCLIE", pf::FieldType::String, 1}});
        for (const Client& c : rows) {
            w.AddText("");
            w.AddText(c.number);
            w.AddText(c.code);
            w.AddText(c.name);
            w.AddText(c.type);
        }
        dataSet_->SetData(pf::Variant(pf::Blob{w.Finish()}));
    }

    pf::TComponent* owner_ = nullptr;
    pf::TClientDataSet* dataSet_ = nullptr;
    pf::TDataSource* source_ = nullptr;
    pf::TField* mark_ = nullptr;
    pf::TField* number_ = nullptr;
    pf::TField* code_ = nullptr;
    pf::TField* name_ = nullptr;
    pf::TField* type_ = nullptr;

private:
    pf::TField* field(const char* fieldName, int size, const std::string& label, int width, bool visible)
    {
        auto* f = new pf::TStringField(owner_);
        f->SetName(std::string("cdsCliePesq") + fieldName);
        f->SetFieldName(fieldName);
        f->SetSize(size);
        // An empty label or a zero width leaves the field's own default in place.
        if (!label.empty()) f->SetDisplayLabel(label);
        if (width) f->SetDisplayWidth(width);
        f->SetVisible(visible);
        f->SetDataSet(dataSet_);
        return f;
    }
};

}  // namespace utils_test
