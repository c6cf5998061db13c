#include "basescreen/ReportLayoutMenu.h"

#include "basescreen/ReportLayoutChoice.h"
#include "core/Cp1252.h"
#include "core/Exceptions.h"
#include "utils/ButtonFlat.h"

#include <QActionGroup>
#include <QFileInfo>
#include <QMenu>

#include <map>

namespace pf {
namespace {

QString fileNameOf(const std::string& path) { return QFileInfo(toQString(path)).fileName(); }

// What the menu shows for a layout; '&' doubled, or the menu would take it for a shortcut.
QString entryText(const ReportLayout& l, const std::string& code, bool titleRepeats)
{
    QString text;
    if (!l.copy) {
        text = toQString(l.title.empty() ? code : l.title) +
               toQString(l.edited ? cp(" (padrão, editado)") : cp(" (padrão)"));
    } else if (!l.fault.empty()) {
        text = fileNameOf(l.path) + toQString(cp(" (não pode ser lida)"));
    } else {
        text = toQString(l.title.empty() ? code : l.title);
        // Two copies of one title are told apart by their files.
        if (titleRepeats) text += QStringLiteral(" (") + fileNameOf(l.path) + QLatin1Char(')');
    }
    return text.replace(QLatin1Char('&'), QStringLiteral("&&"));
}

void choose(TButtonFlat& button, const std::string& code, const ReportLayout& layout)
{
    // Read anew: the file may have been mended, or broken, since the menu opened. Its fault
    // goes on to the dispatcher, which tells it; nothing is remembered and nothing runs.
    if (layout.copy) LoadReportCopy(layout.path, code);
    ChooseReportLayout(code, layout.copy ? layout.path : std::string());
    button.click();
}

void fill(QMenu& menu, TButtonFlat& button, const std::string& code)
{
    menu.clear();
    qDeleteAll(menu.findChildren<QActionGroup*>(QString(), Qt::FindDirectChildrenOnly));
    const std::vector<ReportLayout> layouts = ReportLayouts(code);
    std::string chosen;
    try {
        chosen = ChosenReportCopy(code).value_or(std::string());
    } catch (const Exception&) {
        // Gone since it was chosen: the definition is checked, and the next click says so.
    }
    std::map<std::string, int> titles;
    for (const ReportLayout& l : layouts)
        if (l.copy && l.fault.empty()) ++titles[l.title];

    auto* group = new QActionGroup(&menu);
    for (const ReportLayout& l : layouts) {
        QAction* entry = menu.addAction(entryText(l, code, l.copy && titles[l.title] > 1));
        entry->setCheckable(true);
        entry->setChecked(l.copy ? !chosen.empty() && fileNameOf(l.path) == fileNameOf(chosen) : chosen.empty());
        if (!l.fault.empty()) entry->setToolTip(toQString(l.fault));
        entry->setActionGroup(group);
        if (!l.copy && layouts.size() > 1) menu.addSeparator();
        QObject::connect(entry, &QAction::triggered, &menu, [&button, code, l] {
            Dispatch([&] { choose(button, code, l); });
        });
    }
}

}  // namespace

void AttachReportLayoutMenu(TButtonFlat& button, std::function<std::string()> reportCode)
{
    if (button.menu()) return;  // a create handler run twice keeps the menu it gave
    auto* menu = new QMenu(&button);
    menu->setObjectName(QString::fromStdString(button.Name()) + QStringLiteral("Layouts"));
    menu->setToolTipsVisible(true);  // a copy that cannot be read says why
    QObject::connect(menu, &QMenu::aboutToShow, menu, [menu, &button, reportCode = std::move(reportCode)] {
        Dispatch([&] { fill(*menu, button, reportCode()); });
    });
    button.SetDropDownMenu(menu);
}

}  // namespace pf
