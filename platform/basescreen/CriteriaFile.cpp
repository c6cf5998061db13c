/*
 * Turns the criteria on a report screen into an ini file that a later run without a screen can
 * take, and tells the user the command for that run. Saving reads the fields into key and value
 * pairs, asks how each date should be written, replaces the chosen dates in those pairs, and only
 * then asks for a path and writes. Giving up at either question leaves nothing on disk. Entries
 * are held in UTF-8, while labels and messages are Windows-1252 and are converted where the two
 * meet.
 */
#include "basescreen/CriteriaFile.h"

#include "basescreen/RelativeDates.h"
#include "basescreen/ReportDialogs.h"
#include "core/CodeList.h"
#include "core/Cp1252.h"
#include "core/Exceptions.h"
#include "forms/Dialogs.h"
#include "forms/Form.h"
#include "forms/MaskEdit.h"
#include "forms/RadioButton.h"

#include <QComboBox>
#include <QDateTime>
#include <QDialogButtonBox>
#include <QFileInfo>
#include <QFormLayout>
#include <QLabel>
#include <QSaveFile>
#include <QVBoxLayout>

namespace pf {
namespace {

// Created on first use and shared by the dialog and the setter; an empty hook means that the user
// is asked.
CriteriaDatesHook& datesHook()
{
    static CriteriaDatesHook hook;
    return hook;
}

// Wraps the value in double quotes and puts a backslash before each quote or backslash inside it,
// so a"b becomes "a\"b". Other bytes pass unchanged, which leaves UTF-8 intact.
std::string quoted(const std::string& value)
{
    std::string out = "\"";
    for (char c : value) {
        if (c == '"' || c == '\\') out += '\\';
        out += c;
    }
    return out + '"';
}

// A path as a shell takes it whatever it holds.
std::string shellWord(const std::string& utf8)
{
    // Nothing is special to a shell inside single quotes except the quote itself. It is written by
    // closing the word, adding an escaped quote and opening it again: d'agua becomes 'd'\''agua'.
    std::string out = "'";
    for (char c : utf8) out += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return out + "'";
}

// Fills in the chosen index of each date and returns false when the user cancels, in which case
// the dialog leaves the choices untouched. With no dates there is nothing to ask and the save goes
// on.
bool askDates(QWidget* parent, std::vector<CriteriaDateChoice>& choices)
{
    if (choices.empty()) return true;
    if (const CriteriaDatesHook& hook = datesHook()) return hook(choices);
    QDialog dialog(parent);
    dialog.setWindowTitle(toQString(cp("Salvar critérios")));
    auto* layout = new QVBoxLayout(&dialog);
    layout->addWidget(new QLabel(toQString(cp("Como gravar as datas: a data fixa, ou uma palavra que a execução "
                                              "marcada conta no dia em que roda.")),
                                 &dialog));
    auto* form = new QFormLayout;
    std::vector<QComboBox*> boxes;
    for (const CriteriaDateChoice& c : choices) {
        auto* box = new QComboBox(&dialog);
        // The object name carries the criterion's key, so each box can be found by name.
        box->setObjectName(QString::fromStdString("cmb_" + c.key));
        for (const std::string& option : c.options) box->addItem(QString::fromStdString(option));
        form->addRow(toQString(c.label), box);
        boxes.push_back(box);
    }
    layout->addLayout(form);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dialog);
    QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    layout->addWidget(buttons);
    if (ExecModal(dialog) != QDialog::Accepted) return false;
    // Boxes were added in the order of the choices, so the same index serves both.
    for (std::size_t i = 0; i < choices.size(); ++i) choices[i].chosen = boxes[i]->currentIndex();
    return true;
}

}  // namespace

std::vector<CriteriaEntry> ReadCriteria(const TForm& form, const ReportCriteriaFields& fields)
{
    std::vector<CriteriaEntry> entries;
    for (const ReportCriterionField& field : fields) {
        if (field.kind == ReportCriterionField::Kind::CodeList) {
            const auto* all = form.FindAs<TRadioButton>(field.allControl);
            // A code list is left out when its "all" radio is missing or checked, or when the
            // field has no way to read its codes.
            if (!all || all->Checked() || !field.codeList) continue;
            std::string codes;
            // Codes are joined with commas and no blanks, as in 10,20. If the radio is unchecked
            // and the list holds no codes, the entry is still added with an empty value.
            for (const std::string& code : ParseCodeList(field.codeList())) codes += (codes.empty() ? "" : ",") + toUtf8(code);
            entries.emplace_back(field.key, codes);
            continue;
        }
        const auto* edit = form.FindAs<TMaskEdit>(field.control);
        // A missing control is treated like an empty one: no entry, so the file does not mention
        // the criterion.
        if (!edit || edit->Text().empty()) continue;
        entries.emplace_back(field.key, toUtf8(edit->Text()));
    }
    return entries;
}

std::string CriteriaFileText(const std::string& reportCode, const std::vector<CriteriaEntry>& entries)
{
    // Lines that start with a semicolon are comments in the ini file; the values begin after the
    // group header.
    std::string text = "; Critérios do relatório " + reportCode + " para dgx-host --criteria (ARQUIVO) --export ...\n"
                       "; gravados em " +
                       QDateTime::currentDateTime().toString(QStringLiteral("dd/MM/yyyy HH:mm")).toStdString() +
                       "; um critério que falta fica como a tela o abre.\n[criteria]\n";
    for (const auto& [key, value] : entries) text += key + "=" + quoted(value) + "\n";
    return text;
}

// Hands back the previous hook so that the caller can restore it.
CriteriaDatesHook SetCriteriaDatesHook(CriteriaDatesHook hook) { return std::exchange(datesHook(), std::move(hook)); }

std::string SaveCriteriaFile(QWidget* parent, const TForm& form, const ReportCriteriaFields& fields,
                             const std::string& reportCode, const std::string& layoutName)
{
    std::vector<CriteriaEntry> entries = ReadCriteria(form, fields);
    // Taken once, so that all dates are compared with the same day even if midnight passes. A
    // malformed DGX_TODAY throws here, before any dialog opens.
    const QDate today = RunDate();
    std::vector<CriteriaDateChoice> choices;
    for (const ReportCriterionField& field : fields) {
        if (field.kind != ReportCriterionField::Kind::Date) continue;
        // Pairs a date field with its entry by key. A date left empty has no entry, so it is not
        // asked about.
        for (const CriteriaEntry& e : entries) {
            if (e.first != field.key) continue;
            // The text of the field is option 0 and the preselected one, so accepting the dialog
            // unchanged writes the fixed dates.
            CriteriaDateChoice choice{field.key, field.label, {e.second}, 0};
            const QDate date = QDate::fromString(QString::fromStdString(e.second), QStringLiteral("dd/MM/yyyy"));
            // With today 15/03/2024, the date 01/03/2024 offers itself, then hoje-14 and
            // inicio-do-mes. Text that is not a valid date keeps just the option of being written
            // as it stands.
            if (date.isValid())
                for (const std::string& word : RelativeWordsFor(date, today)) choice.options.push_back(word);
            choices.push_back(std::move(choice));
        }
    }
    if (!askDates(parent, choices)) return {};
    // Puts the chosen words in place of the fixed dates. The index is checked because a hook can
    // set it to anything; one out of range leaves the fixed date.
    for (const CriteriaDateChoice& c : choices)
        for (CriteriaEntry& e : entries)
            if (e.first == c.key && c.chosen >= 0 && c.chosen < static_cast<int>(c.options.size()))
                e.second = c.options[static_cast<std::size_t>(c.chosen)];

    const std::string path = AskSaveFile(parent, cp("Salvar critérios"), reportCode, "ini");
    if (path.empty()) return {};
    // QSaveFile writes to a temporary file and replaces the target at commit, so a failure in any
    // of the three steps leaves an earlier file of that name as it was.
    QSaveFile file(toQString(path));
    const std::string text = CriteriaFileText(reportCode, entries);
    if (!file.open(QIODevice::WriteOnly) || file.write(text.data(), static_cast<qint64>(text.size())) < 0 ||
        !file.commit())
        throw Exception(cp("Não foi possível gravar os critérios em '") + path + "': " +
                        fromQStringLossy(file.errorString()) + ".");

    // Absolute paths are used because a scheduled job may start in another folder. The export is
    // placed beside the criteria file and named after the report code.
    const QFileInfo saved(toQString(path));
    std::string command = "dgx-host --criteria " + shellWord(saved.absoluteFilePath().toStdString());
    if (!layoutName.empty()) command += " --layout " + shellWord(layoutName);
    command += " --export " + shellWord((saved.absolutePath() + u'/' + QString::fromStdString(reportCode) +
                                         QStringLiteral(".xlsx")).toStdString());
    ShowMessage(cp("Critérios gravados em '") + path +
                cp("'.\n\nPara gravar o relatório sem abrir a tela (num agendamento: crontab, timer do systemd), "
                   "use a linha abaixo; o formato segue a extensão (.xlsx, .pdf, .csv):\n\n") +
                fromUtf8Lossy(command));
    return cp("Critérios gravados em '") + path + "'.";
}

}  // namespace pf
