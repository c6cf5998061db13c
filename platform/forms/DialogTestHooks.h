#pragma once
#include "core/Api.h"
#include "forms/Dialogs.h"

#include <optional>
#include <string>
#include <vector>

// Hooks for tests: record the message boxes shown and answer them automatically.
namespace pf {

struct ShownDialog {
    TMsgDlgType type;
    std::string caption;
    std::string text;
};

struct DialogAnswer {
    int result = mrOk;       // mrOk or mrCancel: the button InputQuery's user chose
    std::string text;        // what InputQuery returns
    // true: the real box is shown and then closed from inside its own event loop, so that focus
    // handling runs for real; false: answered at once without showing anything.
    bool show = true;
};

class PF_API DialogTestHooks {
public:
    // Starts keeping every dialog shown (forgetting those kept before).
    static void Record();
    static const std::vector<ShownDialog>& Shown();
    // The next dialog takes this answer; answers queue up in order.
    static void AnswerNext(DialogAnswer answer);
    // The answer of every dialog that finds the queue empty; nullopt: such dialogs wait for the user.
    static void AnswerAll(std::optional<DialogAnswer> answer);
    // Back to normal: nothing kept, nothing answered.
    static void Reset();
};

}  // namespace pf
