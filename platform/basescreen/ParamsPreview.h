#pragma once
#include "core/Api.h"
#include "reportkit/Params.h"

#include <functional>
#include <string>

class QDialog;
class QWidget;

namespace pf {

// The kind of a parameter's value as the user reads it ("Texto", "Data/hora", "Nulo", ...).
PF_API std::string ParamKindText(const TParam& param);
// The value as the user reads it: a date-time as its date, a null as empty text.
PF_API std::string ParamValueText(const TParam& param);

// Shows the query parameters of a report in a modal window titled title: one row per
// parameter with its name, kind and value.
PF_API void ShowParamsPreview(QWidget* parent, const std::string& title, const TParams& params);

// Tests watch the window instead of running it: while a hook is set, the built window goes to
// the hook and is not shown. Returns the previous hook.
using ParamsPreviewHook = std::function<void(QDialog& window)>;
PF_API ParamsPreviewHook SetParamsPreviewHook(ParamsPreviewHook hook);

}  // namespace pf
