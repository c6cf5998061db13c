/*
 * Binds the layout's DataSet property to a client dataset through a callback; other property names
 * go to TComponent.
 */
#include "midtier/TDataSource.h"

#include "components/Layout.h"

namespace pf {

void TDataSource::ReadProperty(std::string_view name, const QJsonValue& value, LayoutContext& ctx)
{
    if (name == "DataSet") ctx.ReferenceAs<TClientDataSet>(value, [this](TClientDataSet* ds) { SetDataSet(ds); });
    else TComponent::ReadProperty(name, value, ctx);
}

}  // namespace pf

using pf::TDataSource;
PF_REGISTER_CLASS(TDataSource)
