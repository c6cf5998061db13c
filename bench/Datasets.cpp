/*
 * Sets up a branch dataset, a client dataset and a data source over the clients, all created with
 * one root component as owner. The registration number is held unformatted and gets its mask when
 * its text is asked for.
 */
#include "Datasets.h"

#include "core/Cp1252.h"
#include "forms/EditMask.h"
#include "core/Text.h"

namespace bench {
namespace {

// The field shares the dataset's owner. A null label or a zero width leaves the field's own
// default in place.
pf::TStringField* field(pf::TClientDataSet* ds, const char* name, int size, bool visible = true,
                        const char* label = nullptr, int width = 0)
{
    auto* f = new pf::TStringField(ds->Owner());
    f->SetFieldName(name);
    f->SetSize(size);
    f->SetVisible(visible);
    if (label) f->SetDisplayLabel(pf::cp(label));
    if (width) f->SetDisplayWidth(width);
    f->SetDataSet(ds);
    return f;
}

}  // namespace

ScreenDatasets::ScreenDatasets() : root_(std::make_unique<pf::TComponent>())
{
    branch = new pf::TClientDataSet(root_.get());
    branch->SetName("cdsVd_Filial");
    field(branch, "CDFILIAL", 4);
    field(branch, "NMFILIAL", 30);

    clients = new pf::TClientDataSet(root_.get());
    clients->SetName("cdsCliePesq");
    field(clients, "IDMARCADO", 1, true, nullptr, 3)->SetFixedChar(true);
    pf::TStringField* number = field(clients, "NRINSJURCLIE", 20, true, "Nr. Inscrição", 22);
    field(clients, "CDCLIENTE", 21, false, "Código");
    field(clients, "NMCLIENTE", 50, true, "Nome", 55);
    pf::TStringField* personType = field(clients, "IDTPIJURCLIE", 1, false);
    // Set last because it captures both fields: the hidden person type picks the mask for the
    // visible number.
    number->SetOnGetText([number, personType](pf::TField*, std::string& text, bool) {
        text = pf::FormatMaskText(pf::PictPess(personType->AsString()), number->AsString());
    });
    clientSource = new pf::TDataSource(root_.get());
    clientSource->SetDataSet(clients);
}

}  // namespace bench
