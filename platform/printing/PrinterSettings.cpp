/*
 * Carries a printer's name, page size, orientation and margins between a QPrinter and an INI file
 * of the user. Restoring applies a stored value only when it passes a check, so a missing entry
 * leaves that part of the printer as it was. Both functions must agree on the keys, the
 * orientation words and the margin order.
 */
#include "printing/PrinterSettings.h"

#include "core/ProductFolder.h"

#include <QPageLayout>
#include <QPageSize>
#include <QPrinter>
#include <QPrinterInfo>
#include <QSettings>

namespace pf {
namespace {

// Kept under the user's configuration folder, as QSettings places an IniFormat UserScope file.
QString organization() { return QString::fromLatin1(ProductFolder()); }
constexpr const char* kFile = "printer";

}  // namespace

void RestorePrinterSettings(QPrinter& printer)
{
    QSettings s(QSettings::IniFormat, QSettings::UserScope, organization(),
                QString::fromLatin1(kFile));
    const QString name = s.value(QStringLiteral("printer/name")).toString();
    // A printer removed since is not chosen: the system's default prints instead.
    if (!name.isEmpty() && !QPrinterInfo::printerInfo(name).isNull()) printer.setPrinterName(name);
    // The default -1 fails the range test below, so without a stored size the printer keeps its
    // own.
    const int size = s.value(QStringLiteral("page/size"), -1).toInt();
    if (size >= 0 && size < QPageSize::LastPageSize)
        printer.setPageSize(QPageSize(static_cast<QPageSize::PageSizeId>(size)));
    const QString orientation = s.value(QStringLiteral("page/orientation")).toString();
    if (orientation == QLatin1String("landscape")) printer.setPageOrientation(QPageLayout::Landscape);
    else if (orientation == QLatin1String("portrait")) printer.setPageOrientation(QPageLayout::Portrait);
    // Margins go last because Qt checks them against the page size and orientation set above. A
    // missing key gives an empty list, which is ignored.
    const QList<QVariant> m = s.value(QStringLiteral("page/marginsMm")).toList();
    if (m.size() == 4)
        printer.setPageMargins(QMarginsF(m[0].toDouble(), m[1].toDouble(), m[2].toDouble(), m[3].toDouble()),
                               QPageLayout::Millimeter);
}

void RememberPrinterSettings(const QPrinter& printer)
{
    QSettings s(QSettings::IniFormat, QSettings::UserScope, organization(),
                QString::fromLatin1(kFile));
    // Output to a PDF leaves the remembered printer name alone, while the page setup below is
    // still replaced.
    if (printer.outputFormat() == QPrinter::NativeFormat) s.setValue(QStringLiteral("printer/name"), printer.printerName());
    const QPageLayout layout = printer.pageLayout();
    s.setValue(QStringLiteral("page/size"), static_cast<int>(layout.pageSize().id()));
    s.setValue(QStringLiteral("page/orientation"),
               layout.orientation() == QPageLayout::Landscape ? QStringLiteral("landscape") : QStringLiteral("portrait"));
    const QMarginsF mm = layout.margins(QPageLayout::Millimeter);
    s.setValue(QStringLiteral("page/marginsMm"), QList<QVariant>{mm.left(), mm.top(), mm.right(), mm.bottom()});
}

}  // namespace pf
