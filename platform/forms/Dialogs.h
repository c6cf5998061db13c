#pragma once
#include "core/Api.h"
#include "forms/Events.h"

#include <functional>
#include <string>

// The message boxes of the whole application; nothing else shows one. Each is modal, titled with
// the application's title, and gives the focus back to the control that should have it once it
// closes.
class QDialog;

namespace pf {

// What a dialog was, as the test hooks record it: a plain message, an error, a question.
enum class TMsgDlgType { mtCustom, mtError, mtConfirmation };

// A message box with an OK button; ShowError's carries the error icon.
PF_API void ShowMessage(const std::string& text);
PF_API void ShowError(const std::string& text);
// Asks for a text; true and value changed when the user confirmed.
PF_API bool InputQuery(const std::string& caption, const std::string& prompt, std::string& value);

// Runs a modal dialog and then gives the window it came from its activation and its focus
// back: some window systems (and the offscreen platform) leave both nowhere. Every modal
// dialog of the platform goes through here.
PF_API int ExecModal(QDialog& dialog);

// Where the messages go when no one is there to read a box (a batch run): set, every message
// is handed to the sink instead of a box and InputQuery answers as if cancelled. Returns the
// sink it replaces; an empty one brings the boxes back.
using MessageSink = std::function<void(TMsgDlgType type, const std::string& text)>;
PF_API MessageSink SetMessageSink(MessageSink sink);

}  // namespace pf
