#pragma once
#include "core/Api.h"
#include "forms/Events.h"
#include "forms/Set.h"

#include <cstdint>
#include <string>

// The message boxes of the whole application; nothing else shows one. Each is modal, titled with
// the application's title, and gives the focus back to the control that should have it once it
// closes.
class QDialog;

namespace pf {

enum class TMsgDlgType { mtWarning, mtError, mtInformation, mtConfirmation, mtCustom };
enum TMsgDlgBtn : std::uint16_t {
    mbYes = 1, mbNo = 2, mbOK = 4, mbCancel = 8, mbAbort = 16, mbRetry = 32, mbIgnore = 64,
    mbAll = 128, mbNoToAll = 256, mbYesToAll = 512, mbHelp = 1024
};
using TMsgDlgButtons = TSet<TMsgDlgBtn>;

PF_API void ShowMessage(const std::string& text);
PF_API void ShowError(const std::string& text);
// Returns the modal result of the button chosen (mrYes, mrOk, ...); closing the box gives mrCancel
// (or mrNo when there is no Cancel button).
PF_API int MessageDlg(const std::string& text, TMsgDlgType type, TMsgDlgButtons buttons);
// Asks for a text; true and value changed when the user confirmed.
PF_API bool InputQuery(const std::string& caption, const std::string& prompt, std::string& value);

// Runs a modal dialog and then gives the window it came from its activation and its focus
// back: some window systems (and the offscreen platform) leave both nowhere. Every modal
// dialog of the platform goes through here.
PF_API int ExecModal(QDialog& dialog);

}  // namespace pf
