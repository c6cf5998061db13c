#pragma once
#include "core/Api.h"
#include "components/Component.h"
#include "midtier/TClientDataSet.h"

namespace pf {

// Hands a dataset to the controls and lists that show it.
class PF_API TDataSource : public TComponent {
public:
    using TComponent::TComponent;
    TClientDataSet* DataSet() const { return dataSet_.get(); }
    void SetDataSet(TClientDataSet* dataSet) { dataSet_ = dataSet; }

    void ReadProperty(std::string_view name, const QJsonValue& value, LayoutContext& ctx) override;

private:
    Guarded<TClientDataSet> dataSet_;
};

}  // namespace pf
