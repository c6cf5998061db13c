/*
 * Shapes a line edit's entry by a mask while the widget's own text stays the store of what is
 * shown. The display keeps one character for each mask position, literal, filled or blank, so
 * editing overwrites positions and never shifts what follows. Key presses are turned into TypeText
 * or ClearRange, which change a copy of the display and hand it to ShowDisplay. Text() derives the
 * entry from the display through the mask, and SetText goes the other way. With an empty mask the
 * calls pass to TEdit.
 */
#include "forms/MaskEdit.h"

#include "core/Cp1252.h"
#include "components/Layout.h"
#include "forms/Cp1252Validator.h"

#include <QApplication>
#include <QClipboard>
#include <QKeyEvent>
#include <QMouseEvent>

namespace pf {

TMaskEdit::TMaskEdit(TComponent* owner) : TEdit(owner)
{
    // The check reads mask_ when it runs, so it follows later changes of the mask without being
    // set again.
    validator_->SetCheck([this](const QString& display) { return FitsMask(display); });
}

void TMaskEdit::SetEditMask(const std::string& spec)
{
    // Layouts give a date edit the mask it has from the start.
    if (spec == maskSpec_) return;
    // Read while the old mask is still in place, since Text() needs it to strip the old display;
    // SetText below lays the entry out under the new one.
    const std::string text = Text();
    // Built before any member changes, so an exception here leaves the old mask and its spec
    // together.
    pf::EditMask mask(spec);
    maskSpec_ = spec;
    mask_ = std::move(mask);
    // A masked display keeps its full length even when MaxLength is smaller: with 10 positions and
    // a MaxLength of 8, Qt's limit would cut off the last two.
    if (const int qtLength = Masked() ? 32767 : (MaxLength() > 0 ? MaxLength() : 32767); maxLength() != qtLength)
        QLineEdit::setMaxLength(qtLength);
    SetText(text);
}

std::string TMaskEdit::EditText() const { return fromQStringLossy(text()); }

std::string TMaskEdit::Text() const { return Masked() ? mask_.Text(EditText()) : TEdit::Text(); }

void TMaskEdit::SetText(const std::string& text)
{
    if (!Masked()) {
        TEdit::SetText(text);
        return;
    }
    // Case is applied before the mask lays the text out, so that the mask is given the characters
    // in their final case.
    const std::string cased = fromQStringLossy(ApplyCharCase(toQString(text)));
    std::string display = mask_.Display(cased);
    // Places beyond MaxLength stay blank.
    for (std::size_t p = static_cast<std::size_t>(Places()); p < display.size(); ++p)
        if (!mask_.IsLiteral(p)) display[p] = mask_.Blank();
    ShowDisplay(display, 0);
}

void TMaskEdit::SetMaxLength(int length)
{
    // A masked edit limits its places itself; Qt's limit stays out of the way.
    if (!Masked()) {
        TEdit::SetMaxLength(length);
        return;
    }
    maxLength_ = length < 0 ? 0 : length;
}

// Counts display positions open to entry, literals included: a mask of 10 with MaxLength 8 gives
// 8, and MaxLength 0 sets no limit.
int TMaskEdit::Places() const
{
    const int length = static_cast<int>(mask_.Length());
    return MaxLength() > 0 ? std::min(length, MaxLength()) : length;
}

bool TMaskEdit::FitsMask(const QString& display) const
{
    if (!Masked()) return true;
    if (display.size() != static_cast<qsizetype>(mask_.Length())) return false;
    const std::string d = fromQStringLossy(display);
    for (std::size_t p = 0; p < d.size(); ++p) {
        if (mask_.IsLiteral(p)) continue;
        // A blank passes at any place, so a half-filled entry still fits.
        if (d[p] != mask_.Blank() && !mask_.Accepts(p, d[p])) return false;
    }
    return true;
}

void TMaskEdit::ShowDisplay(const std::string& display, int cursor)
{
    // Qt lays the text out anew on every setting; a layout's mask, case and length, and a
    // clearing of what is already blank, show the same text again.
    const QString shown = toQString(display);
    if (text() != shown) setText(shown);
    setCursorPosition(cursor);
    TextMayHaveChanged();
}

// Looks from pos itself onwards; -1 means that no open place is left.
int TMaskEdit::NextEditable(int pos) const
{
    for (int p = std::max(0, pos); p < Places(); ++p)
        if (!mask_.IsLiteral(static_cast<std::size_t>(p))) return p;
    return -1;
}

// Looks strictly before pos. With the cursor just after the slash of "12/34", at 3, it skips the
// literal at 2 and returns 1.
int TMaskEdit::PreviousEditable(int pos) const
{
    for (int p = std::min(pos, Places()) - 1; p >= 0; --p)
        if (!mask_.IsLiteral(static_cast<std::size_t>(p))) return p;
    return -1;
}

// In "12/__/____" with "_" as the blank, the last filled place is 1, so end is 2; the slash there
// is skipped and the result is 3. A full display has no next place and gives its end, and an empty
// one gives its first open place.
int TMaskEdit::EndOfEntry() const
{
    const std::string display = EditText();
    int end = 0;
    for (int p = 0; p < Places() && p < static_cast<int>(display.size()); ++p)
        if (!mask_.IsLiteral(static_cast<std::size_t>(p)) && display[static_cast<std::size_t>(p)] != mask_.Blank()) end = p + 1;
    const int next = NextEditable(end);
    return next >= 0 ? next : end;
}

// The range is half-open, from included and to left out. Literals inside it stay, and the cursor
// ends at from.
void TMaskEdit::ClearRange(int from, int to)
{
    std::string display = EditText();
    for (int p = std::max(0, from); p < to && p < static_cast<int>(display.size()); ++p)
        if (!mask_.IsLiteral(static_cast<std::size_t>(p))) display[static_cast<std::size_t>(p)] = mask_.Blank();
    ShowDisplay(display, from);
}

// Stops at the first refused character but keeps those accepted before it: "12x4" typed into two
// digit pairs split by a slash shows 12 and drops the rest.
bool TMaskEdit::TypeText(const QString& typed)
{
    std::string display = EditText();
    int pos = cursorPosition();
    const bool hadSelection = hasSelectedText();
    const int selFrom = selectionStart();
    const int selTo = selFrom + static_cast<int>(selectedText().size());
    if (hadSelection) pos = selFrom;
    bool accepted = false;
    bool refused = false;
    for (QChar ch : typed) {
        // Tested before the conversion below, which is lossy for characters outside Windows-1252.
        if (!isCp1252(ch.unicode())) {
            refused = true;
            break;
        }
        const char c = fromQStringLossy(ApplyCharCase(QString(ch)))[0];
        // Typing the literal that stands at the cursor steps over it.
        if (pos < static_cast<int>(display.size()) && mask_.IsLiteral(static_cast<std::size_t>(pos)) &&
            display[static_cast<std::size_t>(pos)] == c) {
            ++pos;
            continue;
        }
        const int p = NextEditable(pos);
        if (p < 0 || !mask_.Accepts(static_cast<std::size_t>(p), c)) {
            refused = true;
            break;
        }
        // The selection is blanked only once a first character is accepted, so a refused key
        // leaves the selected text intact.
        if (!accepted && hadSelection)
            for (int q = selFrom; q < selTo && q < static_cast<int>(display.size()); ++q)
                if (!mask_.IsLiteral(static_cast<std::size_t>(q))) display[static_cast<std::size_t>(q)] = mask_.Blank();
        display[static_cast<std::size_t>(p)] = mask_.Convert(static_cast<std::size_t>(p), c);
        accepted = true;
        pos = p + 1;
    }
    if (accepted) {
        const int next = NextEditable(pos);
        ShowDisplay(display, next >= 0 ? next : std::min(pos, static_cast<int>(display.size())));
    }
    return !refused;
}

void TMaskEdit::keyPressEvent(QKeyEvent* event)
{
    // The branches below change the text without asking for read-only, so that case has to leave
    // here.
    if (!Masked() || isReadOnly()) {
        TEdit::keyPressEvent(event);
        return;
    }
    // Shift is left out, because capitals and shifted symbols are ordinary typing.
    const bool command = event->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier);
    // The standard shortcuts are matched before Delete: on Windows, Shift+Delete is a cut and
    // would otherwise clear without copying.
    if (event == QKeySequence::Paste) {
        TypeText(QApplication::clipboard()->text());
    } else if (event == QKeySequence::Cut) {
        // Copying comes first, as setting the new text drops the selection.
        copy();
        if (hasSelectedText()) ClearRange(selectionStart(), selectionStart() + static_cast<int>(selectedText().size()));
    } else if (event == QKeySequence::Undo || event == QKeySequence::Redo) {
        // The mask keeps no undo history of its own; Qt's would break the mask's shape.
    } else if (event->key() == Qt::Key_Backspace && !command) {
        if (hasSelectedText()) {
            ClearRange(selectionStart(), selectionStart() + static_cast<int>(selectedText().size()));
        } else if (const int p = PreviousEditable(cursorPosition()); p >= 0) {
            ClearRange(p, p + 1);
        }
    } else if (event->key() == Qt::Key_Delete && !command) {
        const int cursor = cursorPosition();
        if (hasSelectedText()) {
            ClearRange(selectionStart(), selectionStart() + static_cast<int>(selectedText().size()));
        } else if (const int p = NextEditable(cursor); p >= 0) {
            ClearRange(p, p + 1);
            // ClearRange leaves the cursor at p, which lies past a literal if the cursor stood
            // before one; Delete keeps it where it was.
            setCursorPosition(cursor);
        }
    } else if (!command && !event->text().isEmpty() && event->text().front().isPrint()) {
        TypeText(event->text());
    } else {
        TEdit::keyPressEvent(event);
        return;
    }
    // Refused characters and the ignored undo and redo count as handled too, so they do not travel
    // on to the parent widget.
    event->accept();
}

void TMaskEdit::mouseReleaseEvent(QMouseEvent* event)
{
    // The base class runs first, so the cursor and selection tested below are those the click
    // left.
    TEdit::mouseReleaseEvent(event);
    // A click into the blanks after the entry puts the cursor where typing goes on.
    if (Masked() && !hasSelectedText() && cursorPosition() > EndOfEntry()) setCursorPosition(EndOfEntry());
}

void TMaskEdit::ReadProperty(std::string_view name, const QJsonValue& value, LayoutContext& ctx)
{
    if (name == "EditMask") SetEditMask(ctx.Text(value));
    else TEdit::ReadProperty(name, value, ctx);
}

}  // namespace pf
