/*
 * Builds a read-only table of a report's query parameters and shows it in a modal window, or hands
 * it to a hook if one is set. Each parameter becomes a row of three cells, whose texts come from
 * the two public functions for kind and value. Those texts are Windows-1252 and become QString
 * only when a cell is made.
 */
#include "basescreen/ParamsPreview.h"

#include "core/Cp1252.h"
#include "core/DateUtils.h"

#include <QDialog>
#include <QDialogButtonBox>
#include <QHeaderView>
#include <QStandardItemModel>
#include <QTableView>
#include <QVBoxLayout>

#include <utility>

namespace pf {
namespace {

// Holds the one hook of the process, created on first use; an empty one means that the window is
// shown.
ParamsPreviewHook& hook()
{
    static ParamsPreviewHook h;
    return h;
}

QStandardItem* cell(const std::string& cp1252)
{
    auto* item = new QStandardItem(toQString(cp1252));
    // Items of this model are editable by default, and an edit here would change only the table,
    // not the parameter.
    item->setEditable(false);
    return item;
}

}  // namespace

// Empty and null values read the same to the user. A kind without a case of its own falls back to
// its internal name.
std::string ParamKindText(const TParam& param)
{
    switch (param.Value().kind()) {
    case Variant::Kind::Empty:
    case Variant::Kind::Null: return "Nulo";
    case Variant::Kind::Text: return "Texto";
    case Variant::Kind::Date: return "Data/hora";
    case Variant::Kind::Int: return "Inteiro";
    case Variant::Kind::Double: return cp("Número");
    case Variant::Kind::Bool: return cp("Lógico");
    default: return cp(KindName(param.Value().kind()));
    }
}

std::string ParamValueText(const TParam& param)
{
    if (param.Value().kind() == Variant::Kind::Date) return FormatDate(param.Value().asDate());
    return param.AsString();
}

void ShowParamsPreview(QWidget* parent, const std::string& title, const TParams& params)
{
    QDialog window(parent);
    window.setObjectName(QStringLiteral("frmParamsPreview"));
    window.setWindowTitle(toQString(title));

    // Starts with no rows and three columns. Like the table and the buttons, the model is owned by
    // the window and goes with it when the function returns.
    auto* model = new QStandardItemModel(0, 3, &window);
    model->setHorizontalHeaderLabels({toQString(cp("Parâmetro")), QStringLiteral("Tipo"), QStringLiteral("Valor")});
    for (const TParam& p : params)
        model->appendRow({cell(p.Name()), cell(ParamKindText(p)), cell(ParamValueText(p))});

    auto* table = new QTableView(&window);
    table->setObjectName(QStringLiteral("grdParams"));
    table->setModel(model);
    table->setSelectionBehavior(QAbstractItemView::SelectRows);
    table->verticalHeader()->hide();
    table->horizontalHeader()->setStretchLastSection(true);
    // Must follow setModel, since the widths are measured from the rows already there.
    table->resizeColumnsToContents();

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Close, &window);
    // A Close button has the reject role, so the box emits rejected and not accepted.
    QObject::connect(buttons, &QDialogButtonBox::rejected, &window, &QDialog::reject);

    auto* layout = new QVBoxLayout(&window);
    layout->addWidget(table);
    layout->addWidget(buttons);
    window.resize(480, 360);

    // The hook gets the finished window, which lives on this stack frame, so it must not keep the
    // reference after returning.
    if (hook()) {
        hook()(window);
        return;
    }
    window.exec();
}

// Returning the old hook lets a test put it back when it is done.
ParamsPreviewHook SetParamsPreviewHook(ParamsPreviewHook h) { return std::exchange(hook(), std::move(h)); }

}  // namespace pf
