#include "forms/Dialogs.h"

#include "core/Cp1252.h"
#include "forms/Cp1252Validator.h"
#include "forms/DialogTestHooks.h"
#include "forms/Form.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QFontMetrics>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>
#include <cstdio>
#include <deque>
#include <utility>

namespace pf {
namespace {

struct HookState {
    bool recording = false;
    std::vector<ShownDialog> shown;
    std::deque<DialogAnswer> queue;
    std::optional<DialogAnswer> standing;
};

MessageSink& messageSink()
{
    static MessageSink sink;
    return sink;
}

HookState& hooks()
{
    static HookState state;
    return state;
}

std::optional<DialogAnswer> takeAnswer()
{
    HookState& h = hooks();
    if (!h.queue.empty()) {
        DialogAnswer a = h.queue.front();
        h.queue.pop_front();
        return a;
    }
    return h.standing;
}

// A box is titled like the window it belongs to, so that it reads as part of that screen on a
// taskbar and in a window switcher; the program's name only when no screen is up yet.
std::string captionFor(const QWidget* owner)
{
    if (owner && !owner->windowTitle().isEmpty()) return fromQStringLossy(owner->windowTitle());
    for (const QWidget* w : QApplication::topLevelWidgets())
        if (w->isVisible() && dynamic_cast<const TForm*>(w) && !w->windowTitle().isEmpty()) return fromQStringLossy(w->windowTitle());
    return fromQStringLossy(QCoreApplication::applicationName());
}

// A test's answer closes the box from inside its own event loop once the box has become the
// active window, as it would be when a user answers it.
void answerWhenActive(QDialog& dialog, const DialogAnswer& a, const std::function<void(const DialogAnswer&)>& answer,
                      int tries)
{
    QTimer::singleShot(tries == 0 ? 0 : 5, &dialog, [&dialog, a, answer, tries] {
        if (!dialog.isActiveWindow() && tries < 100) {
            answerWhenActive(dialog, a, answer, tries + 1);
            return;
        }
        answer(a);
        dialog.done(QDialog::Accepted);
    });
}

// Runs a dialog modally where a test's answer may take the user's place, and gives the focus
// back afterwards: the window that was active gets it, on the control that its form says should
// have it (Qt does not do that everywhere by itself, the offscreen platform for one).
// answer applies a test's answer to the dialog before it closes.
void runModal(QDialog& dialog, TMsgDlgType type, const std::string& caption, const std::string& text,
              const std::function<void(const DialogAnswer&)>& answer)
{
    HookState& h = hooks();
    if (h.recording) h.shown.push_back({type, caption, text});
    const std::optional<DialogAnswer> given = takeAnswer();
    if (given && !given->show) {
        answer(*given);
        return;
    }
    if (given) answerWhenActive(dialog, *given, answer, 0);
    ExecModal(dialog);
}

bool noGui(const std::string& text)
{
    if (qApp) return false;
    std::fprintf(stderr, "%s\n", toUtf8(text).c_str());
    return true;
}

void messageBox(const std::string& text, TMsgDlgType type)
{
    if (const MessageSink& sink = messageSink()) {
        sink(type, text);
        return;
    }
    QWidget* owner = qApp ? QApplication::activeWindow() : nullptr;
    const std::string caption = qApp ? captionFor(owner) : fromQStringLossy(QCoreApplication::applicationName());
    if (noGui(text)) {
        HookState& h = hooks();
        if (h.recording) h.shown.push_back({type, caption, text});
        return;
    }
    QMessageBox box(type == TMsgDlgType::mtError ? QMessageBox::Critical : QMessageBox::NoIcon, toQString(caption),
                    toQString(text), QMessageBox::NoButton, owner);
    box.setDefaultButton(box.addButton(toQString(cp("OK")), QMessageBox::AcceptRole));
    runModal(box, type, caption, text, [](const DialogAnswer&) {});
}

}  // namespace

int ExecModal(QDialog& dialog)
{
    QPointer<QWidget> window = QApplication::activeWindow();
    QPointer<QWidget> focus = QApplication::focusWidget();
    const int result = dialog.exec();
    // The window system tells of the dialog's going only through queued events; let them pass
    // before the focus goes back, or they would take it away again.
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    if (window && window->isVisible()) {
        if (QApplication::activeWindow() != window) QApplication::setActiveWindow(window);
        if (auto* form = dynamic_cast<TForm*>(window.data())) form->RestoreFocus();
        else if (focus) focus->setFocus(Qt::ActiveWindowFocusReason);
    }
    return result;
}

void ShowMessage(const std::string& text) { messageBox(text, TMsgDlgType::mtCustom); }

void ShowError(const std::string& text) { messageBox(text, TMsgDlgType::mtError); }

bool InputQuery(const std::string& caption, const std::string& prompt, std::string& value)
{
    if (messageSink() || noGui(prompt)) return false;
    QDialog dialog(QApplication::activeWindow());
    dialog.setWindowTitle(toQString(caption));
    auto* layout = new QVBoxLayout(&dialog);
    layout->addWidget(new QLabel(toQString(prompt), &dialog));
    auto* edit = new QLineEdit(toQString(value), &dialog);
    edit->setValidator(new Cp1252Validator(edit));
    // The value given is a suggestion: typing replaces it rather than appending to it.
    edit->selectAll();
    // Wide enough for a title of 60 characters, and for the caption the window shows.
    const QFontMetrics metrics(edit->font());
    edit->setMinimumWidth(metrics.horizontalAdvance(QString(62, QLatin1Char('a'))));
    dialog.setMinimumWidth(std::max(edit->minimumWidth(), metrics.horizontalAdvance(toQString(caption)) + 120));
    layout->addWidget(edit);
    auto* buttons = new QDialogButtonBox(&dialog);
    QPushButton* ok = buttons->addButton(toQString(cp("OK")), QDialogButtonBox::AcceptRole);
    buttons->addButton(toQString(cp("Cancelar")), QDialogButtonBox::RejectRole);
    ok->setDefault(true);
    layout->addWidget(buttons);
    QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);

    bool answered = false;
    bool confirmed = false;
    std::string answerText;
    runModal(dialog, TMsgDlgType::mtConfirmation, caption, prompt, [&](const DialogAnswer& a) {
        answered = true;
        confirmed = a.result == mrOk;
        answerText = a.text;
    });
    if (answered) {
        if (confirmed) value = answerText;
        return confirmed;
    }
    if (dialog.result() != QDialog::Accepted) return false;
    // The validator lets nothing else in, so the text always converts.
    const std::optional<std::string> text = fromQString(edit->text());
    if (!text) return false;
    value = *text;
    return true;
}

MessageSink SetMessageSink(MessageSink sink) { return std::exchange(messageSink(), std::move(sink)); }

void DialogTestHooks::Record()
{
    hooks().recording = true;
    hooks().shown.clear();
}

const std::vector<ShownDialog>& DialogTestHooks::Shown() { return hooks().shown; }

void DialogTestHooks::AnswerNext(DialogAnswer answer) { hooks().queue.push_back(std::move(answer)); }

void DialogTestHooks::AnswerAll(std::optional<DialogAnswer> answer) { hooks().standing = std::move(answer); }

void DialogTestHooks::Reset() { hooks() = HookState{}; }

}  // namespace pf
