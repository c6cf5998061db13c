#include "utils/ButtonFlat.h"

#include "components/Layout.h"

namespace pf {

PF_REGISTER_CLASS(TButtonFlat)

TButtonFlat::TButtonFlat(TComponent* owner) : TSpeedButton(owner) { SetFlat(true); }

}  // namespace pf
