/*
 * Runs the modal pick list and converts between the caller's code list and the chosen rows. The
 * incoming list is parsed before the dialog is built, and codeList is written only after
 * acceptance, so an exception or a cancel on the way leaves it untouched.
 */
#include "utils/PesquisaLista.h"

#include "core/Cp1252.h"
#include "core/Exceptions.h"
#include "forms/Dialogs.h"
#include "midtier/TClientDataSet.h"
#include "midtier/TDataSource.h"
#include "core/CodeList.h"
#include "utils/DatasetListSource.h"
#include "utils/ListPickDialog.h"

#include <QApplication>

namespace pf {

void PesquisaLista(TDataSource* dataSource, const std::string& keyFieldName, const std::string& title,
                   bool singleChoice, std::string& codeList)
{
    TClientDataSet* dataSet = dataSource ? dataSource->DataSet() : nullptr;
    if (!dataSet) throw Exception(cp("A lista '") + title + cp("' não tem fonte de dados."));
    const std::vector<std::string> current = ParseCodeList(codeList);
    DatasetListSource source(*dataSet, keyFieldName);
    const auto mode = singleChoice ? ListPickDialog::Mode::Single : ListPickDialog::Mode::Multiple;
    ListPickDialog dialog(source, mode, toQString(title), QApplication::activeWindow());
    if (singleChoice) {
        // Only the first code places the cursor; if several rows have that key, the last one wins.
        for (int r = 0; r < source.RowCount() && !current.empty(); ++r)
            if (source.Key(r) == current.front()) dialog.SetCurrentRow(r);
    } else {
        dialog.Model().MarkKeys(current);
    }
    if (ExecModal(dialog) != QDialog::Accepted) return;
    if (singleChoice) {
        // Accepted with no row chosen, codeList keeps its old value.
        if (dialog.ChosenRow() >= 0) codeList = FormatCodeList({std::string(source.Key(dialog.ChosenRow()))});
        return;
    }
    codeList = dialog.Model().MarkedCodeList();
}

}  // namespace pf
