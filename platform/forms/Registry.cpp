// The classes that layout files can name.
#include "components/Layout.h"
#include "forms/Bevel.h"
#include "forms/Edit.h"
#include "forms/GroupBox.h"
#include "forms/Label.h"
#include "forms/MaskEdit.h"
#include "forms/Panel.h"
#include "forms/RadioButton.h"
#include "forms/SpeedButton.h"

namespace pf {
// A class needs its header above and its own line here; TMaskEdit has one although its base,
// TEdit, is registered too.
PF_REGISTER_CLASS(TLabel)
PF_REGISTER_CLASS(TEdit)
PF_REGISTER_CLASS(TMaskEdit)
PF_REGISTER_CLASS(TGroupBox)
PF_REGISTER_CLASS(TRadioButton)
PF_REGISTER_CLASS(TPanel)
PF_REGISTER_CLASS(TBevel)
PF_REGISTER_CLASS(TSpeedButton)
}  // namespace pf
