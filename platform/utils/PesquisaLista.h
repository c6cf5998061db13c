#pragma once
#include "core/Api.h"

#include <string>

namespace pf {

class TDataSource;

// A modal multi-select list over the data source's dataset: a check column, the visible fields
// with their labels and widths, a filter box, mark all / none / invert of the rows shown, a
// count of the marked rows and pasting codes from the clipboard.
// codeList (see core/CodeList.h) comes in current: the rows whose keyFieldName value it lists
// start marked. OK writes into it the keys of the marked rows in the dataset's order (codes
// that no row has are dropped); Cancel leaves it as it was. The dataset stays on the row it was.
// singleChoice true shows the list without marks, for one row, and OK gives a code list of that
// one row's key.
// Throws pf::Exception when the data source has no dataset, the dataset lacks keyFieldName,
// or codeList is not a code list.
PF_API void PesquisaLista(TDataSource* dataSource, const std::string& keyFieldName, const std::string& title,
                          bool singleChoice, std::string& codeList);

}  // namespace pf
