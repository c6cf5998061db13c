/*
 * Turns a ReportDefinition back into the JSON that LoadReportDefinition reads, and writes it to
 * disk through a QSaveFile. Key names and the words for kinds and types must match that reader.
 * Defaults the reader filled in are written out like values given in the file, so a loaded and
 * saved definition spells them out.
 */
#include "core/Cp1252.h"
#include "core/Exceptions.h"
#include "reportkit/ReportDefinition.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QSaveFile>

namespace pf {
namespace {

// Converts from the program's Windows-1252 to Unicode, the reverse of what the reader's text()
// does.
QJsonValue q(const std::string& cp1252) { return toQString(cp1252); }

void putIf(QJsonObject& obj, const char* key, const std::string& value)
{
    // Leaving the key out loses nothing for optional texts, since the reader takes a missing one
    // as empty.
    if (!value.empty()) obj.insert(QLatin1String(key), q(value));
}

QJsonObject criterionJson(const ReportCriterion& c)
{
    QJsonObject o{{"caption", q(c.caption)}};
    switch (c.kind) {
    // These words are the ones readCriterion compares with; a new kind needs a change in both
    // places.
    case ReportCriterion::Kind::Value: o.insert(u"kind", QStringLiteral("value")); break;
    case ReportCriterion::Kind::Range: o.insert(u"kind", QStringLiteral("range")); break;
    case ReportCriterion::Kind::List: o.insert(u"kind", QStringLiteral("list")); break;
    }
    putIf(o, "param", c.param);
    putIf(o, "from", c.from);
    putIf(o, "to", c.to);
    putIf(o, "flag", c.flag);
    putIf(o, "codeField", c.codeField);
    putIf(o, "nameField", c.nameField);
    return o;
}

}  // namespace

QJsonObject ReportDefinitionJson(const ReportDefinition& def)
{
    // QJsonObject keeps its keys sorted, so the order of the inserts does not show in the file.
    // The path member is not written, as the loader sets it from its argument.
    QJsonObject obj{{"code", q(def.code)}, {"title", q(def.title)}};
    QJsonArray params;
    for (const ReportParamDecl& p : def.params)
        params.append(QJsonObject{{"name", q(p.name)}, {"type", QString::fromLatin1(FieldTypeName(p.type))}});
    obj.insert(u"params", params);
    // Without a server name the whole object is left out, because the reader refuses a source with
    // an empty 'server'.
    if (!def.source.serverName.empty())
        obj.insert(u"source", QJsonObject{{"server", q(def.source.serverName)}, {"method", q(def.source.method)}});
    QJsonArray criteria;
    for (const ReportCriterion& c : def.criteria) criteria.append(criterionJson(c));
    obj.insert(u"criteria", criteria);
    QJsonArray columns;
    for (const ReportColumn& c : def.columns)
        columns.append(QJsonObject{{"field", q(c.field)}, {"caption", q(c.caption)}, {"width", c.widthMm},
                                   {"visible", c.visible}, {"total", c.total}});
    obj.insert(u"columns", columns);
    QJsonArray groups;
    for (const ReportGroup& g : def.groups) {
        QJsonObject o{{"field", q(g.field)}, {"caption", q(g.caption)}, {"sortBy", q(g.sortBy)}};
        putIf(o, "nameField", g.nameField);
        groups.append(o);
    }
    obj.insert(u"groups", groups);
    QJsonArray sort;
    for (const ReportSort& s : def.sort) sort.append(QJsonObject{{"field", q(s.field)}, {"descending", s.descending}});
    obj.insert(u"sort", sort);
    obj.insert(u"rowName", QJsonObject{{"one", q(def.rowOne)}, {"many", q(def.rowMany)}});
    obj.insert(u"emptyText", q(def.emptyText));
    return obj;
}

void SaveReportDefinition(const ReportDefinition& def, const std::string& path)
{
    QSaveFile out(toQString(path));  // a path is Windows-1252, as every text
    // The || chain runs in order and stops at the first failure, so commit is reached only after a
    // successful write. Until then a file already at path keeps its old content.
    if (!out.open(QIODevice::WriteOnly) || out.write(QJsonDocument(ReportDefinitionJson(def)).toJson()) < 0 ||
        !out.commit())
        throw Exception(cp("Não foi possível gravar a definição do relatório em '") + path +
                        "': " + fromQStringLossy(out.errorString()) + ".");
}

}  // namespace pf
