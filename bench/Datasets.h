#pragma once
#include "components/Component.h"
#include "midtier/TClientDataSet.h"
#include "midtier/TDataSource.h"
#include "midtier/TField.h"

#include <memory>

// The screen's branch and client datasets, declared in code the way its layout declares them,
// with the registration number shown through its person type's mask.
namespace bench {

class ScreenDatasets {
public:
    ScreenDatasets();
    pf::TClientDataSet* branch = nullptr;   // cdsVd_Filial
    pf::TClientDataSet* clients = nullptr;  // cdsCliePesq
    pf::TDataSource* clientSource = nullptr;

private:
    std::unique_ptr<pf::TComponent> root_;
};

}  // namespace bench
