/*
 * Turns a layout's font object into changes to a TFont, and a TFont into the QFont that Qt draws
 * with. Reading has two steps: the JSON is first parsed into a set of optional entries, which the
 * layout context keeps for later openings, and those entries are then laid over the font the
 * caller passes in. Conversion registers the family substitutions before it builds its font.
 */
#include "forms/Fonts.h"

#include "core/Cp1252.h"
#include "core/Exceptions.h"
#include "components/Layout.h"
#include "forms/LayoutEnums.h"

#include <QFont>
#include <QJsonArray>
#include <QJsonObject>

#include <cmath>
#include <mutex>
#include <optional>

namespace pf {
namespace {

// Windows families that layouts name, and the installed families that stand in for them.
void InstallSubstitutions()
{
    static std::once_flag once;
    // Qt's substitution table is shared by the whole process, so one run serves all later fonts,
    // whichever thread asks first.
    std::call_once(once, [] {
        const QStringList sans = {"Liberation Sans", "Arimo", "DejaVu Sans", "FreeSans", "Sans Serif"};
        const QStringList mono = {"Liberation Mono", "Cousine", "DejaVu Sans Mono", "FreeMono", "Monospace"};
        for (const char* family : {"MS Sans Serif", "Microsoft Sans Serif", "Tahoma", "Arial", "Verdana",
                                   "Segoe UI", "MS Shell Dlg", "MS Shell Dlg 2"})
            QFont::insertSubstitutions(QString::fromLatin1(family), sans);
        for (const char* family : {"Courier New", "Courier", "Lucida Console", "Consolas"})
            QFont::insertSubstitutions(QString::fromLatin1(family), mono);
    });
}

}  // namespace

// A negative height is used as the pixel size directly, so -11 gives 11. A positive one is scaled
// down: 16 * 0.82 = 13.12, rounded to 13. Zero ends up as 1, because setPixelSize needs a size
// above zero.
QFont ToQFont(const TFont& font)
{
    InstallSubstitutions();
    QFont f(toQString(font.Name));
    // A positive height counts the internal leading too, about a fifth of the cell.
    const int pixels = font.Height < 0 ? -font.Height : std::max(1, static_cast<int>(std::lround(font.Height * 0.82)));
    f.setPixelSize(std::max(1, pixels));
    f.setBold(font.Style.Contains(fsBold));
    f.setItalic(font.Style.Contains(fsItalic));
    f.setUnderline(font.Style.Contains(fsUnderline));
    f.setStrikeOut(font.Style.Contains(fsStrikeOut));
    return f;
}

namespace {

// The entries a layout's font object gives, each applied over the font the control had.
struct FontEntries {
    std::optional<std::string> name;
    std::optional<int> height;
    std::optional<TColor> color;
    std::optional<std::string> charset;
    std::optional<TFontStyles> style;
};

// An unknown key or a value that is no object throws here, before ReadFont has assigned anything,
// so the font stays as it was.
FontEntries readFontEntries(const QJsonValue& value, const LayoutContext& ctx)
{
    if (!value.isObject()) throw Exception("esperado objeto de fonte");
    FontEntries entries;
    const QJsonObject obj = value.toObject();
    for (auto it = obj.begin(); it != obj.end(); ++it) {
        const QString key = it.key();
        if (key == u"Name") {
            entries.name = ctx.Text(*it);
        } else if (key == u"Height") {
            entries.height = ctx.Int(*it);
        } else if (key == u"Color") {
            entries.color = ReadColor(*it, ctx);
        } else if (key == u"Charset") {
            entries.charset = ctx.Text(*it);
        } else if (key == u"Style") {
            // Starts from an empty set, so the styles listed replace the font's former ones
            // instead of adding to them.
            TFontStyles styles;
            for (const std::string& s : ctx.Texts(*it))
                styles.Include(ReadEnum<TFontStyle>(QJsonValue(toQString(s)), ctx,
                                                    {{"fsBold", fsBold}, {"fsItalic", fsItalic},
                                                     {"fsUnderline", fsUnderline}, {"fsStrikeOut", fsStrikeOut}}));
            entries.style = styles;
        } else {
            throw Exception("entrada de fonte '" + fromQStringLossy(key) + "' desconhecida");
        }
    }
    return entries;
}

}  // namespace

void ReadFont(TFont& font, const QJsonValue& value, const LayoutContext& ctx)
{
    // A screen's layout is read at every opening; its fonts are taken apart once.
    const FontEntries entries = ctx.Kept<FontEntries>(value, [&](const QJsonValue& v) { return readFontEntries(v, ctx); });
    // An entry the layout leaves out keeps the font's value: an object with only Height changes
    // nothing else. The kept entries must depend on the JSON value alone, never on the font being
    // changed.
    if (entries.name) font.Name = *entries.name;
    if (entries.height) font.Height = *entries.height;
    if (entries.color) font.Color = *entries.color;
    if (entries.charset) font.Charset = *entries.charset;
    if (entries.style) font.Style = *entries.style;
}

}  // namespace pf
