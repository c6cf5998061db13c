/*
 * Opens a modal list over a dataset and leaves the dataset on the row the user chose. Click runs
 * the whole sequence: the before handler, the checks, the dialog, the move, the after handler, the
 * focus. The linked edit reaches the same Click through an event filter that SetAssociate
 * installs. ReadProperty fills the links and handlers from a layout.
 */
#include "utils/BtnPesquisa.h"

#include "core/Cp1252.h"
#include "core/Exceptions.h"
#include "components/Layout.h"
#include "forms/Dialogs.h"
#include "forms/Edit.h"
#include "forms/KeyCodes.h"
#include "midtier/TClientDataSet.h"
#include "midtier/TDataSource.h"
#include "utils/DatasetListSource.h"
#include "utils/ListPickDialog.h"

#include <QJsonValue>
#include <QKeyEvent>

namespace pf {

PF_REGISTER_CLASS(TBtnPesquisa)

TBtnPesquisa::TBtnPesquisa(TComponent* owner) : TSpeedButton(owner) {}

void TBtnPesquisa::Click()
{
    if (!Enabled()) return;
    bool proceed = true;
    if (OnBeforePesq) OnBeforePesq(this, proceed);
    if (!proceed) return;
    // Fetched after OnBeforePesq, since that handler may load the list or change the data source.
    TClientDataSet* dataSet = dataSource_ ? dataSource_->DataSet() : nullptr;
    if (!dataSet)
        throw Exception(cp("O botão de pesquisa '") + Name() + cp("' não tem fonte de dados com uma lista."));
    if (!dataSet->Active() || dataSet->IsEmpty()) {
        ShowError(emptyError_.empty() ? cp("Não há registros para pesquisar.") : emptyError_);
        return;
    }
    DatasetListSource source(*dataSet, std::string());
    ListPickDialog dialog(source, ListPickDialog::Mode::Single, QString::fromUtf8("Pesquisa"),
                          QToolButton::window());
    // RecNo counts from 1 and dialog rows from 0: record 5 is row 4 here, and a chosen row 4 goes
    // back as record 5 below.
    dialog.SetCurrentRow(dataSet->RecNo() - 1);
    if (ExecModal(dialog) != QDialog::Accepted || dialog.ChosenRow() < 0) return;
    source.KeepRow(dialog.ChosenRow());
    dataSet->SetRecNo(dialog.ChosenRow() + 1);
    // Raised once the dataset stands on the chosen row, so the handler can read that row's fields.
    if (OnAfterPesq) OnAfterPesq(this);
    if (TEdit* edit = associate_.get(); edit && edit->CanFocus()) edit->SetFocus();
}

void TBtnPesquisa::SetAssociate(TEdit* edit)
{
    // The old edit must stop sending its events here; a null edit just unlinks.
    if (TEdit* old = associate_.get()) old->removeEventFilter(this);
    associate_ = edit;
    if (edit) edit->installEventFilter(this);
}

bool TBtnPesquisa::eventFilter(QObject* watched, QEvent* event)
{
    // The key the screens use for every list, whatever the modifiers, as on their list radios.
    if (event->type() == QEvent::KeyPress && watched == associate_.get() &&
        VirtualKeyOf(*static_cast<QKeyEvent*>(event)) == VK_F9) {
        Dispatch([this] { Click(); });
        // True ends the event here, so the edit does not handle F9 as well.
        return true;
    }
    return TSpeedButton::eventFilter(watched, event);
}

void TBtnPesquisa::ReadProperty(std::string_view name, const QJsonValue& value, LayoutContext& ctx)
{
    if (name == "Associate") {
        // Goes through SetAssociate rather than a plain assignment, so that the key filter is
        // installed.
        ctx.ReferenceAs<TEdit>(value, [this](TEdit* edit) { SetAssociate(edit); });
    } else if (name == "DataSource") {
        ctx.ReferenceAs<TDataSource>(value, [this](TDataSource* source) { dataSource_ = source; });
    } else if (name == "EmptyError") {
        emptyError_ = ctx.Text(value);
    } else if (name == "OnBeforePesq") {
        OnBeforePesq = ctx.Handler<TBeforePesqEvent>(value);
    } else if (name == "OnAfterPesq") {
        OnAfterPesq = ctx.Handler<TNotifyEvent>(value);
    } else {
        TSpeedButton::ReadProperty(name, value, ctx);
    }
}

}  // namespace pf
