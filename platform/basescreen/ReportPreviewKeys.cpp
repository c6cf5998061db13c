#include "basescreen/ReportPreviewKeys.h"

#include "basescreen/ReportPageView.h"
#include "basescreen/ReportPreview.h"
#include "reportkit/ReportDocument.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QKeySequence>
#include <QShortcut>

#include <functional>
#include <initializer_list>

namespace pf {
namespace {

QString u8(const char* text) { return QString::fromUtf8(text); }

void onKeys(ReportPreview& preview, std::initializer_list<QKeySequence> keys, const std::function<void()>& run)
{
    for (const QKeySequence& key : keys)
        QObject::connect(new QShortcut(key, &preview), &QShortcut::activated, &preview, run);
}

// The control the preview made under that object name; its names and keys go with it.
template <class T>
T& part(ReportPreview& preview, const char* name)
{
    return *preview.findChild<T*>(QString::fromLatin1(name));
}

void name(QWidget& widget, const char* accessibleName, const char* keys)
{
    widget.setAccessibleName(u8(accessibleName));
    widget.setToolTip(keys ? u8(accessibleName) + u8(" (") + u8(keys) + u8(")") : u8(accessibleName));
}

// The next zoom of the list above (step 1) or below (step -1) the one in effect, which may be a
// fitting zoom between two of the list's.
void stepZoom(ReportPreview& preview, int step)
{
    auto& zoom = part<QComboBox>(preview, "cmbZoom");
    const double now = part<ReportPageView>(preview, "pageView").Zoom();
    int chosen = -1;
    for (int i = 0; i < zoom.count(); ++i) {
        const double z = zoom.itemData(i).toDouble();
        if (z <= 0) continue;  // a fitting zoom
        if (step > 0 && z > now + 1e-6 && (chosen < 0 || z < zoom.itemData(chosen).toDouble())) chosen = i;
        if (step < 0 && z < now - 1e-6 && (chosen < 0 || z > zoom.itemData(chosen).toDouble())) chosen = i;
    }
    if (chosen >= 0) zoom.setCurrentIndex(chosen);
}

}  // namespace

void AttachPreviewKeys(ReportPreview& preview)
{
    auto& first = part<QAbstractButton>(preview, "btnFirst");
    auto& prior = part<QAbstractButton>(preview, "btnPrior");
    auto& next = part<QAbstractButton>(preview, "btnNext");
    auto& last = part<QAbstractButton>(preview, "btnLast");
    name(first, "Primeira página", "Home");
    name(prior, "Página anterior", "PgUp");
    name(next, "Próxima página", "PgDn");
    name(last, "Última página", "End");
    part<QWidget>(preview, "spnPage").setAccessibleName(u8("Página"));
    name(part<QWidget>(preview, "cmbZoom"), "Zoom", "Ctrl++, Ctrl+-");
    name(part<QWidget>(preview, "btnPrint"), "Imprimir", "Ctrl+P");
    name(part<QWidget>(preview, "btnPdf"), "Exportar para PDF", "Ctrl+S");
    part<QWidget>(preview, "scrPage").setAccessibleName(u8("Página do relatório"));

    // A key does what its button does.
    for (auto [button, key] : {std::pair{&first, Qt::Key_Home}, std::pair{&prior, Qt::Key_PageUp},
                               std::pair{&next, Qt::Key_PageDown}, std::pair{&last, Qt::Key_End}})
        onKeys(preview, {QKeySequence(key)}, [button] { button->click(); });
    onKeys(preview, {QKeySequence::Print}, [&preview] { preview.Print(); });
    onKeys(preview, {QKeySequence(Qt::CTRL | Qt::Key_S)}, [&preview] { preview.ExportPdf(); });
    // Plus is Shift+= on many keyboards: Ctrl+= zooms in as well.
    onKeys(preview, {QKeySequence(Qt::CTRL | Qt::Key_Plus), QKeySequence(Qt::CTRL | Qt::Key_Equal)},
           [&preview] { stepZoom(preview, 1); });
    onKeys(preview, {QKeySequence(Qt::CTRL | Qt::Key_Minus)}, [&preview] { stepZoom(preview, -1); });
    auto& close = part<QAbstractButton>(preview, "btnClose");
    onKeys(preview, {QKeySequence(Qt::Key_Escape)}, [&close] { close.click(); });
}

}  // namespace pf
