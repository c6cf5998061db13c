/*
 * Translates between calendar dates and the relative words that a criteria file may hold, in both
 * directions. One table of fixed words serves to list them, to evaluate them and to find those
 * that fit a date; the counted form hoje-N is handled beside it. The day counted from is passed in
 * by the caller, so the results do not depend on the clock, which only the run date function
 * reads.
 */
#include "basescreen/RelativeDates.h"

#include "core/Cp1252.h"
#include "core/Exceptions.h"

#include <QByteArray>
#include <QtGlobal>

#include <charconv>

namespace pf {
namespace {

// Upper limit for the counted form, about a hundred years: hoje-36500 is accepted and hoje-36501
// is not.
constexpr int kMaxDaysBack = 36500;
constexpr char kDaysBackPrefix[] = "hoje-";

struct FixedWord {
    const char* word;
    QDate (*day)(const QDate& today);
};

QDate firstOfMonth(const QDate& d) { return QDate(d.year(), d.month(), 1); }
QDate lastOfMonth(const QDate& d) { return QDate(d.year(), d.month(), d.daysInMonth()); }

// The words for last month step back one day from the first of this month, so month lengths and
// the turn of the year need no special case: from 15/01/2024 that gives 31/12/2023, and its first
// day is 01/12/2023.
const FixedWord kFixedWords[] = {
    {"hoje", [](const QDate& t) { return t; }},
    {"ontem", [](const QDate& t) { return t.addDays(-1); }},
    {"inicio-do-mes", [](const QDate& t) { return firstOfMonth(t); }},
    {"fim-do-mes", [](const QDate& t) { return lastOfMonth(t); }},
    {"inicio-do-mes-passado", [](const QDate& t) { return firstOfMonth(firstOfMonth(t).addDays(-1)); }},
    {"fim-do-mes-passado", [](const QDate& t) { return firstOfMonth(t).addDays(-1); }},
    {"inicio-do-ano", [](const QDate& t) { return QDate(t.year(), 1, 1); }},
    {"inicio-do-ano-passado", [](const QDate& t) { return QDate(t.year() - 1, 1, 1); }},
    {"fim-do-ano-passado", [](const QDate& t) { return QDate(t.year() - 1, 12, 31); }},
};

}  // namespace

std::vector<std::string> RelativeDateWords()
{
    std::vector<std::string> words;
    for (const FixedWord& w : kFixedWords) words.emplace_back(w.word);
    // Places hoje-N after hoje and ontem, so the position relies on those two being the first rows
    // of the table. N is a placeholder and does not evaluate to a date.
    words.insert(words.begin() + 2, std::string(kDaysBackPrefix) + "N");
    return words;
}

std::optional<QDate> EvaluateRelativeDate(const std::string& word, const QDate& today)
{
    for (const FixedWord& w : kFixedWords)
        if (word == w.word) return w.day(today);
    const std::string prefix = kDaysBackPrefix;
    // Asking for more than the prefix ensures that at least one character follows it, which the
    // sign test below reads.
    if (word.size() > prefix.size() && word.compare(0, prefix.size(), prefix) == 0) {
        int days = 0;
        const char* first = word.data() + prefix.size();
        const char* last = word.data() + word.size();
        const auto [end, error] = std::from_chars(first, last, days);
        // The whole rest must be a number: hoje-5x stops early and an overflowing number reports
        // an error. The minus sign is refused because from_chars accepts it, and hoje--5 would
        // otherwise mean five days ahead.
        if (error == std::errc() && end == last && *first != '-' && *first != '+' && days <= kMaxDaysBack)
            return today.addDays(-days);
    }
    return std::nullopt;
}

std::vector<std::string> RelativeWordsFor(const QDate& date, const QDate& today)
{
    std::vector<std::string> words;
    for (const std::string& word : RelativeDateWords()) {
        // The placeholder is replaced by the real distance in days.
        if (word == std::string(kDaysBackPrefix) + "N") {
            const qint64 back = date.daysTo(today);
            // Distances 0 and 1 are already covered by hoje and ontem, and a future date gives a
            // negative one. Beyond 366 days the word is not offered, though it can still be
            // evaluated.
            if (back > 1 && back <= 366) words.push_back(kDaysBackPrefix + std::to_string(back));
            continue;
        }
        // Evaluates each word and keeps those that land on the date. With today 15/01/2024, the
        // date 31/12/2023 gives hoje-15, fim-do-mes-passado and fim-do-ano-passado.
        if (EvaluateRelativeDate(word, today) == date) words.push_back(word);
    }
    return words;
}

// Gives the day that relative words count from: the system date, unless DGX_TODAY sets another. A
// value that is not a real date throws, so a mistyped one does not quietly fall back to the clock.
QDate RunDate()
{
    const QByteArray given = qgetenv("DGX_TODAY");
    if (given.isEmpty()) return QDate::currentDate();
    const QDate date = QDate::fromString(QString::fromLatin1(given), QStringLiteral("yyyy-MM-dd"));
    if (!date.isValid())
        throw Exception(cp("DGX_TODAY = '") + given.toStdString() +
                        cp("' não é uma data aaaa-mm-dd; essa variável serve só aos testes, retire-a."));
    return date;
}

}  // namespace pf
