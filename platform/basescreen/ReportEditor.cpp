/*
 * Edits a report definition in a dialog with a preview of the result beside the controls.
 * original_ keeps the definition as opened and draft_ is what the controls say now: each change
 * runs readControls, which rebuilds the draft from original_ and the controls, then
 * rebuildPreview, which lays the draft out over the rows. Moving a column changes the draft first
 * and refills the table from it. Saving writes the draft to the user's folder, and restoring
 * deletes the user's edited file instead. filling_ silences the change handlers while the table is
 * being filled.
 */
#include "basescreen/ReportEditor.h"

#include "basescreen/ReportDialogs.h"
#include "basescreen/ReportDirectory.h"
#include "basescreen/ReportPageView.h"
#include "core/Cp1252.h"
#include "core/Exceptions.h"
#include "forms/Dialogs.h"
#include "reportkit/ReportDocument.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QDir>
#include <QDoubleSpinBox>
#include <QFile>
#include <QFileInfo>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QTableWidget>
#include <QVBoxLayout>

namespace pf {
namespace {

// Column positions in the grid; the order must match the header labels set in the constructor, and
// the count its four columns.
enum Col { cShow, cField, cCaption, cWidth };

// The user's edited definition of the report when the editor opened it and an installed one,
// another file, remains once it is gone; empty otherwise. Never the installed file itself,
// even where the report directory setting points at the user's folder.
std::string restorableDefinition(const ReportDefinition& def)
{
    try {
        const auto edited = UserEditedDefinition(def.code);
        const auto installed = InstalledDefinition(def.code);
        // All three conditions matter: the open file must be the edited one, not a copy made from
        // it, and deleting it must leave a different, installed file to fall back on.
        if (edited && installed && SameFile(*edited, def.path) && !SameFile(*edited, *installed)) return *edited;
    } catch (const Exception&) {
        // A wrong report directory setting: nothing to restore to.
    }
    return {};
}

QTableWidgetItem* item(const std::string& text, bool editable)
{
    auto* i = new QTableWidgetItem(toQString(text));
    if (!editable) i->setFlags(i->flags() & ~Qt::ItemIsEditable);
    return i;
}

}  // namespace

ReportEditor::ReportEditor(ReportDefinition definition, std::shared_ptr<const DataPacket> data, ReportHeader header,
                           const QPageLayout& page, QWidget* parent)
    : QDialog(parent), original_(definition), draft_(std::move(definition)), data_(std::move(data)),
      header_(std::move(header)), page_(page)
{
    setObjectName(QStringLiteral("frmReportEditor"));
    setWindowTitle(toQString(cp("Editar relatório: ") + draft_.code));

    title_ = new QLineEdit(toQString(draft_.title), this);
    title_->setObjectName(QStringLiteral("edtTitle"));
    title_->setMaxLength(80);

    columns_ = new QTableWidget(0, 4, this);
    columns_->setObjectName(QStringLiteral("grdColumns"));
    columns_->setHorizontalHeaderLabels(
        {QStringLiteral("Mostrar"), QStringLiteral("Campo"), toQString(cp("Título")), QStringLiteral("Largura (mm)")});
    columns_->verticalHeader()->hide();
    columns_->horizontalHeader()->setStretchLastSection(true);
    auto* up = new QPushButton(QStringLiteral("Subir"), this);
    up->setObjectName(QStringLiteral("btnUp"));
    auto* down = new QPushButton(QStringLiteral("Descer"), this);
    down->setObjectName(QStringLiteral("btnDown"));

    auto* groupBox = new QGroupBox(QStringLiteral("Agrupar por"), this);
    auto* groupLayout = new QVBoxLayout(groupBox);
    // One box per original group, in the same order: readControls pairs groups_[g] with
    // original_.groups[g] by index.
    for (const ReportGroup& g : original_.groups) {
        auto* c = new QCheckBox(toQString(g.caption), groupBox);
        c->setObjectName(QStringLiteral("chkGroup_") + toQString(g.field));
        c->setChecked(true);
        groupLayout->addWidget(c);
        groups_.push_back(c);
    }
    sort_ = new QComboBox(this);
    sort_->setObjectName(QStringLiteral("cmbSort"));
    // The empty data marks "no ordering"; readControls leaves the draft's sort empty when it finds
    // it.
    sort_->addItem(QStringLiteral("(nenhuma)"), QString());
    for (const ReportColumn& c : original_.columns) sort_->addItem(toQString(c.caption), toQString(c.field));
    // findData gives -1 for a sort field that is not among the columns; the max turns that into
    // entry 0, "(nenhuma)".
    if (!draft_.sort.empty()) sort_->setCurrentIndex(std::max(0, sort_->findData(toQString(draft_.sort[0].field))));
    descending_ = new QCheckBox(QStringLiteral("Decrescente"), this);
    descending_->setObjectName(QStringLiteral("chkDescending"));
    descending_->setChecked(!draft_.sort.empty() && draft_.sort[0].descending);

    auto* form = new QFormLayout;
    form->addRow(toQString(cp("Título")), title_);
    auto* columnButtons = new QHBoxLayout;
    columnButtons->addWidget(up);
    columnButtons->addWidget(down);
    columnButtons->addStretch();
    auto* sortRow = new QHBoxLayout;
    sortRow->addWidget(sort_, 1);
    sortRow->addWidget(descending_);
    auto* left = new QVBoxLayout;
    left->addLayout(form);
    left->addWidget(new QLabel(QStringLiteral("Colunas"), this));
    left->addWidget(columns_, 1);
    left->addLayout(columnButtons);
    left->addWidget(groupBox);
    left->addWidget(new QLabel(toQString(cp("Ordenar as linhas por")), this));
    left->addLayout(sortRow);

    view_ = new ReportPageView;
    view_->SetZoom(0.6);
    auto* scroll = new QScrollArea(this);
    // The scroll area takes ownership of the view, which was created without a parent.
    scroll->setWidget(view_);
    scroll->setBackgroundRole(QPalette::Dark);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Save | QDialogButtonBox::Cancel, this);
    buttons->button(QDialogButtonBox::Save)->setObjectName(QStringLiteral("btnSave"));
    buttons->button(QDialogButtonBox::Save)->setText(QStringLiteral("Salvar"));
    buttons->button(QDialogButtonBox::Cancel)->setText(QStringLiteral("Cancelar"));
    // Decided once, on opening; RestoreInstalled later deletes exactly this path.
    restorable_ = restorableDefinition(original_);
    auto* restore = buttons->addButton(toQString(cp("Restaurar o padrão")), QDialogButtonBox::ResetRole);
    restore->setObjectName(QStringLiteral("btnRestore"));
    restore->setEnabled(CanRestoreInstalled());
    restore->setToolTip(toQString(
        CanRestoreInstalled() ? cp("Apaga a sua versão editada deste relatório e volta a usar a definição instalada.")
                              : cp("Só a sua versão editada do relatório padrão pode ser restaurada; esta é a "
                                   "definição instalada ou uma cópia.")));
    auto* top = new QHBoxLayout;
    top->addLayout(left, 2);
    top->addWidget(scroll, 3);
    auto* all = new QVBoxLayout(this);
    all->addLayout(top, 1);
    all->addWidget(buttons);
    resize(1100, 720);

    // The first fill and preview come before the connections below, so opening the dialog does not
    // set off the change handler.
    fillColumns();
    rebuildPreview();

    auto changed = [this] {
        if (filling_) return;
        readControls();
        rebuildPreview();
    };
    connect(title_, &QLineEdit::textChanged, this, changed);
    connect(columns_, &QTableWidget::itemChanged, this, changed);
    for (QCheckBox* c : groups_) connect(c, &QCheckBox::toggled, this, changed);
    connect(sort_, &QComboBox::currentIndexChanged, this, changed);
    connect(descending_, &QCheckBox::toggled, this, changed);
    // With no row selected currentRow is -1, which MoveColumn refuses.
    connect(up, &QPushButton::clicked, this, [this] { MoveColumn(columns_->currentRow(), -1); });
    connect(down, &QPushButton::clicked, this, [this] { MoveColumn(columns_->currentRow(), +1); });
    connect(buttons, &QDialogButtonBox::accepted, this, [this] {
        // An empty path means the save failed and the user has been told; the dialog stays open
        // with the edits intact.
        if (!Save().empty()) accept();
    });
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(restore, &QPushButton::clicked, this, [this] { RestoreInstalled(); });
}

ReportEditor::~ReportEditor() = default;

// Rebuilds every row from draft_.columns. setItem emits itemChanged, and without filling_ the
// handler would run readControls on a row whose other cells do not exist yet and dereference a
// null item.
void ReportEditor::fillColumns()
{
    filling_ = true;
    columns_->setRowCount(0);
    for (const ReportColumn& c : draft_.columns) {
        const int r = columns_->rowCount();
        columns_->insertRow(r);
        // Not editable as text, so the cell offers just its check box.
        auto* show = item("", false);
        show->setFlags(show->flags() | Qt::ItemIsUserCheckable);
        show->setCheckState(c.visible ? Qt::Checked : Qt::Unchecked);
        columns_->setItem(r, cShow, show);
        columns_->setItem(r, cField, item(c.field, false));
        columns_->setItem(r, cCaption, item(c.caption, true));
        auto* width = new QDoubleSpinBox(columns_);
        // The box clamps and rounds: a width of 2 mm shows as 3, 350 as 300 and 25.4 as 25. The
        // draft takes the shown value at the next readControls.
        width->setRange(3, 300);
        width->setDecimals(0);
        width->setValue(c.widthMm);
        // The table's itemChanged does not report a cell widget, so each spin box needs its own
        // connection. It is made after setValue, and the box takes it along when the row is
        // removed.
        connect(width, &QDoubleSpinBox::valueChanged, this, [this] {
            if (filling_) return;
            readControls();
            rebuildPreview();
        });
        columns_->setCellWidget(r, cWidth, width);
    }
    columns_->resizeColumnsToContents();
    filling_ = false;
}

// Rewrites the title, columns, groups and sort of the draft from the controls; what has no control
// keeps the value the draft already had.
void ReportEditor::readControls()
{
    draft_.title = fromQStringLossy(title_->text());
    std::vector<ReportColumn> columns;
    for (int r = 0; r < columns_->rowCount(); ++r) {
        const std::string field = fromQStringLossy(columns_->item(r, cField)->text());
        // The field ties a row to its original column, because rows may have been moved. Starting
        // from a copy of that column preserves the properties the grid does not show.
        for (const ReportColumn& c : original_.columns) {
            if (c.field != field) continue;
            ReportColumn copy = c;
            copy.visible = columns_->item(r, cShow)->checkState() == Qt::Checked;
            copy.caption = fromQStringLossy(columns_->item(r, cCaption)->text());
            if (auto* w = qobject_cast<QDoubleSpinBox*>(columns_->cellWidget(r, cWidth))) copy.widthMm = w->value();
            columns.push_back(copy);
        }
    }
    draft_.columns = columns;
    draft_.groups.clear();
    // The chosen groups keep the original nesting order; unchecking one leaves it in original_, so
    // checking it again brings it back whole.
    for (std::size_t g = 0; g < groups_.size(); ++g)
        if (groups_[g]->isChecked()) draft_.groups.push_back(original_.groups[g]);
    draft_.sort.clear();
    const QString field = sort_->currentData().toString();
    if (!field.isEmpty()) draft_.sort.push_back({fromQStringLossy(field), descending_->isChecked()});
}

// Moves a column one place up (by -1) or down (by +1); a move past either end does nothing.
void ReportEditor::MoveColumn(int row, int by)
{
    const int to = row + by;
    if (row < 0 || to < 0 || to >= static_cast<int>(draft_.columns.size())) return;
    // Edits in the grid are taken into the draft first, as fillColumns below throws the old cells
    // away.
    readControls();
    const ReportColumn moved = draft_.columns[row];
    draft_.columns.erase(draft_.columns.begin() + row);
    // The target index holds after the erase too: moving A down in A, B, C (row 0, to 1) leaves B,
    // C and inserts at 1, giving B, A, C.
    draft_.columns.insert(draft_.columns.begin() + to, moved);
    fillColumns();
    // The moved column stays current, so pressing the button again moves the same one further.
    columns_->setCurrentCell(to, cCaption);
    rebuildPreview();
}

void ReportEditor::rebuildPreview()
{
    // The title is changed in a copy of the header, leaving header_ as the caller gave it.
    ReportHeader header = header_;
    header.title = draft_.title;
    // The view holds a plain pointer to the document; it must let go before the assignment below
    // destroys the old one.
    view_->SetDocument(nullptr);
    try {
        document_ = std::make_unique<ReportDocument>(draft_, data_, header, page_);
        // Stops as soon as there is a page to show, or when LayOut returns true, so an edit over
        // many rows need not wait for the whole report.
        while (document_->PageCount() < 1 && !document_->LayOut(256)) {
        }
    } catch (const Exception&) {
        document_.reset();  // a draft the rows cannot show stays unpainted until it can
    }
    // After a failure this is nullptr again, not the document of the previous draft.
    view_->SetDocument(document_.get());
}

std::string ReportEditor::SavePath() const
{
    // A file of the user's own folder (a copy, or the edited definition) is saved over itself;
    // any other, the installed one, becomes the user's edited definition.
    const std::string userDir = UserReportDirectoryPath();
    // Canonical paths make a link to the user's folder count as that folder. They are empty for a
    // folder that does not exist, hence the isEmpty test before comparing.
    const QString folder = QFileInfo(toQString(original_.path)).absoluteDir().canonicalPath();
    if (!userDir.empty() && !folder.isEmpty() && folder == QDir(toQString(userDir)).canonicalPath())
        return original_.path;
    // For an installed report with code "R1" this gives "R1.json" in the user's folder, the name
    // without the "_" part that marks a copy. UserReportDirectory creates the folder if needed and
    // throws when it cannot.
    return UserReportDirectory() + "/" + draft_.code + ".json";
}

// Returns the path written, or empty text after showing the error. SavePath is inside the try
// because creating the user's folder can fail as well.
std::string ReportEditor::Save()
{
    readControls();
    try {
        const std::string path = SavePath();
        SaveReportDefinition(draft_, path);
        return path;
    } catch (const Exception& e) {
        ShowError(e.message());
        return {};
    }
}

// Returns true only once the edited file is gone; with nothing to restore, a refused question or a
// failed removal, the dialog stays open.
bool ReportEditor::RestoreInstalled()
{
    if (restorable_.empty()) return false;
    if (!AskConfirmation(this, cp("Restaurar o padrão"),
                         cp("Apagar a sua versão editada do relatório ") + draft_.code + " ('" + restorable_ +
                             cp("') e voltar a usar a definição instalada? As cópias gravadas com \"Salvar como\" "
                                "continuam disponíveis.")))
        return false;
    QFile edited(toQString(restorable_));
    if (!edited.remove()) {
        ShowError(cp("Não foi possível apagar a versão editada do relatório '") + restorable_ + "': " +
                  fromQStringLossy(edited.errorString()) + cp(". Verifique as permissões da pasta."));
        return false;
    }
    // Closes as accepted without calling Save, which would write the edited definition back.
    accept();
    return true;
}

}  // namespace pf
