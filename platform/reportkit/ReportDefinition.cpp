/*
 * Reads a report definition from JSON into a ReportDefinition, checking each entry as it goes and
 * stopping at the first fault with an exception that names the file. Small readers for text,
 * booleans and lists are shared by one reader per kind of entry, and readList runs those over an
 * array. Defaults are filled in while reading, so later code finds captions, sort fields and row
 * names already set. The remaining functions turn a report code into a file path and derive the
 * parameter list and row order from a loaded definition.
 */
#include "reportkit/ReportDefinition.h"

#include "core/Cp1252.h"
#include "core/Exceptions.h"

#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonArray>
#include <QJsonObject>

namespace pf {
namespace {

// Being noreturn, it lets the readers check a value and go straight on to use it, with no return
// after the call.
[[noreturn]] void fail(const std::string& path, const std::string& what)
{
    throw Exception(cp("Definição de relatório '") + path + cp("' inválida: ") + what);
}

// A missing key arrives as an undefined value and fails the string test, so calling this directly
// makes the key mandatory. An empty string passes; callers that mind check for it.
std::string text(const std::string& path, const QJsonValue& v, const std::string& what)
{
    if (!v.isString()) fail(path, what + " deve ser um texto.");
    // JSON text is Unicode while the program's strings are Windows-1252. A character without a
    // place there is refused rather than replaced, so no altered name gets into the definition.
    auto t = fromQString(v.toString());
    if (!t) fail(path, what + cp(" tem caractere fora do Windows-1252."));
    return *t;
}

// A missing key and an explicit null both count as an empty list; any other value that is not an
// array is an error.
QJsonArray optionalArray(const std::string& path, const QJsonObject& obj, const char* key)
{
    const QJsonValue v = obj.value(QLatin1String(key));
    if (v.isUndefined() || v.isNull()) return {};
    if (!v.isArray()) fail(path, std::string("'") + key + "' deve ser uma lista.");
    return v.toArray();
}

ReportParamDecl readParam(const std::string& path, const QJsonValue& entry, int index)
{
    // Entries are counted from 1 in messages: index 0 is reported as "parâmetro nº 1".
    const std::string where = cp("parâmetro nº ") + std::to_string(index + 1);
    if (!entry.isObject()) fail(path, where + " deve ser um objeto com 'name' e 'type'.");
    const QJsonObject obj = entry.toObject();
    ReportParamDecl decl;
    decl.name = text(path, obj.value(u"name"), where + ": 'name'");
    if (decl.name.empty()) fail(path, where + ": 'name' vazio.");
    const QJsonValue type = obj.value(u"type");
    // Without 'type' the declaration keeps its default, ftString. Only a missing key counts here:
    // an explicit null goes to text() and is refused.
    if (!type.isUndefined()) {
        const std::string typeName = text(path, type, where + ": 'type'");
        decl.type = FieldTypeFromName(typeName);
        // FieldTypeFromName answers ftUnknown for a name it does not have, and the word "Unknown"
        // gives the same, so neither can be declared.
        if (decl.type == TFieldType::ftUnknown)
            fail(path, cp("parâmetro '") + decl.name + "': tipo '" + typeName +
                           "' desconhecido (use String, DateTime, Integer, Float ou Boolean).");
    }
    return decl;
}


// Missing, null and "" all come back as empty text, so callers can use empty() to mean not given.
std::string optionalText(const std::string& path, const QJsonObject& obj, const char* key, const std::string& where)
{
    const QJsonValue v = obj.value(QLatin1String(key));
    if (v.isUndefined() || v.isNull()) return {};
    return text(path, v, where + ": '" + key + "'");
}

std::string requiredText(const std::string& path, const QJsonObject& obj, const char* key, const std::string& where)
{
    std::string t = optionalText(path, obj, key, where);
    // Built on optionalText, so a missing, null or empty value gives the same message.
    if (t.empty()) fail(path, where + ": '" + key + cp("' é obrigatório."));
    return t;
}

// Only true and false are accepted; the number 1 or the text "true" is an error, not a conversion.
bool optionalBool(const std::string& path, const QJsonObject& obj, const char* key, bool fallback,
                  const std::string& where)
{
    const QJsonValue v = obj.value(QLatin1String(key));
    if (v.isUndefined() || v.isNull()) return fallback;
    if (!v.isBool()) fail(path, where + ": '" + key + cp("' deve ser true ou false."));
    return v.toBool();
}

QJsonObject entryObject(const std::string& path, const QJsonValue& entry, const std::string& where)
{
    if (!entry.isObject()) fail(path, where + " deve ser um objeto.");
    return entry.toObject();
}

ReportColumn readColumn(const std::string& path, const QJsonValue& entry, int index)
{
    const std::string where = cp("coluna nº ") + std::to_string(index + 1);
    const QJsonObject obj = entryObject(path, entry, where);
    ReportColumn c;
    c.field = requiredText(path, obj, "field", where);
    c.caption = optionalText(path, obj, "caption", where);
    // A column without a title shows its field name.
    if (c.caption.empty()) c.caption = c.field;
    const QJsonValue width = obj.value(u"width");
    if (!width.isUndefined()) {
        // Both limits are allowed: 3 and 300 pass, 2.9 fails. When the key is missing, the
        // struct's default width stays.
        if (!width.isDouble() || width.toDouble() < 3 || width.toDouble() > 300)
            fail(path, where + cp(": 'width' deve ser um número de 3 a 300 (milímetros)."));
        c.widthMm = width.toDouble();
    }
    c.visible = optionalBool(path, obj, "visible", true, where);
    c.total = optionalBool(path, obj, "total", false, where);
    return c;
}

ReportGroup readGroup(const std::string& path, const QJsonValue& entry, int index)
{
    const std::string where = cp("grupo nº ") + std::to_string(index + 1);
    const QJsonObject obj = entryObject(path, entry, where);
    ReportGroup g;
    g.field = requiredText(path, obj, "field", where);
    g.nameField = optionalText(path, obj, "nameField", where);
    g.sortBy = optionalText(path, obj, "sortBy", where);
    // RowOrder relies on sortBy being filled: a group that names none is ordered by its own field.
    if (g.sortBy.empty()) g.sortBy = g.field;
    g.caption = optionalText(path, obj, "caption", where);
    if (g.caption.empty()) g.caption = g.field;
    return g;
}

ReportSort readSort(const std::string& path, const QJsonValue& entry, int index)
{
    const std::string where = cp("ordenação nº ") + std::to_string(index + 1);
    const QJsonObject obj = entryObject(path, entry, where);
    // Braced initializers are evaluated left to right, so a missing 'field' is reported before a
    // bad 'descending'.
    return {requiredText(path, obj, "field", where), optionalBool(path, obj, "descending", false, where)};
}

ReportCriterion readCriterion(const std::string& path, const QJsonValue& entry, int index)
{
    const std::string where = cp("critério nº ") + std::to_string(index + 1);
    const QJsonObject obj = entryObject(path, entry, where);
    ReportCriterion c;
    c.caption = requiredText(path, obj, "caption", where);
    const std::string kind = optionalText(path, obj, "kind", where);
    // A criterion without 'kind' is a value criterion. The words are compared exactly, so "Range"
    // is refused.
    if (kind.empty() || kind == "value") c.kind = ReportCriterion::Kind::Value;
    else if (kind == "range") c.kind = ReportCriterion::Kind::Range;
    else if (kind == "list") c.kind = ReportCriterion::Kind::List;
    else fail(path, where + ": 'kind' deve ser value, range ou list.");
    // The kind decides which keys are required: a range needs 'from' and 'to', the others 'param'.
    // Keys of the other form are not read, so they are ignored without an error.
    if (c.kind == ReportCriterion::Kind::Range) {
        c.from = requiredText(path, obj, "from", where);
        c.to = requiredText(path, obj, "to", where);
    } else {
        c.param = requiredText(path, obj, "param", where);
    }
    c.flag = optionalText(path, obj, "flag", where);
    c.codeField = optionalText(path, obj, "codeField", where);
    c.nameField = optionalText(path, obj, "nameField", where);
    return c;
}

// T follows from the reader passed in. The index is handed on so that the reader can name the
// entry at fault; entries keep the order of the file.
template <class T>
std::vector<T> readList(const std::string& path, const QJsonObject& obj, const char* key,
                        T (*read)(const std::string&, const QJsonValue&, int))
{
    std::vector<T> out;
    const QJsonArray list = optionalArray(path, obj, key);
    for (int i = 0; i < list.size(); ++i) out.push_back(read(path, list.at(i), i));
    return out;
}

}  // namespace

std::vector<ReportSort> ReportDefinition::RowOrder() const
{
    std::vector<ReportSort> order;
    for (const ReportGroup& g : groups) {
        order.push_back({g.sortBy, false});
        // Groups that share a sortBy value would otherwise have their rows mixed. A group with
        // field COD and sortBy NOME, then a descending sort on DATA, gives NOME, COD, DATA
        // descending; when sortBy is COD itself, it is added once.
        if (g.sortBy != g.field) order.push_back({g.field, false});
    }
    order.insert(order.end(), sort.begin(), sort.end());
    return order;
}

TParams ReportDefinition::MakeParams() const
{
    TParams out;
    // CreateParam throws on an empty or repeated name. LoadReportDefinition has refused both
    // already, so this matters for definitions built in code.
    for (const ReportParamDecl& d : params) out.CreateParam(d.type, d.name);
    return out;
}

bool IsValidReportCode(const std::string& code)
{
    if (code.empty()) return false;
    for (char c : code) {
        // Plain ASCII ranges, independent of the locale; accented letters, dots, slashes and
        // spaces are refused.
        const bool ok = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
                        c == '_' || c == '-';
        if (!ok) return false;
    }
    return true;
}

std::string ReportDefinitionPath(const std::string& dir, const std::string& code)
{
    if (!IsValidReportCode(code))
        throw Exception(cp("Código de relatório '") + code + cp("' inválido."));
    std::string base = dir;
    // Adds a slash only when needed: "defs" and "defs/" with code R1 both give "defs/R1.json". An
    // empty dir gives a relative path.
    if (!base.empty() && base.back() != '/') base += '/';
    return base + code + ".json";
}

std::optional<std::string> FindReportDefinition(const std::string& dir, const std::string& code)
{
    // The code is tested first because ReportDefinitionPath throws on a bad one, while here it
    // simply means that no definition was found.
    if (dir.empty() || !IsValidReportCode(code)) return std::nullopt;
    const std::string path = ReportDefinitionPath(dir, code);
    const QFileInfo info(toQString(path));  // a path is Windows-1252, as every text
    if (!info.isFile() || !info.isReadable()) return std::nullopt;
    return path;
}

ReportDefinition LoadReportDefinition(const std::string& path)
{
    QFile f(toQString(path));
    if (!f.open(QIODevice::ReadOnly))
        throw Exception(cp("Não foi possível abrir a definição de relatório '") + path + "': " +
                        fromQStringLossy(f.errorString()) + ".");
    QJsonParseError err;
    // err has to be read before the document: malformed JSON yields a null document, which would
    // otherwise be reported only as not being an object.
    const QJsonDocument doc = QJsonDocument::fromJson(f.readAll(), &err);
    if (err.error != QJsonParseError::NoError)
        fail(path, cp("JSON malformado na posição ") + std::to_string(err.offset) + " (" +
                       fromQStringLossy(err.errorString()) + ").");
    if (!doc.isObject()) fail(path, cp("o arquivo deve conter um objeto."));
    const QJsonObject obj = doc.object();

    ReportDefinition def;
    def.path = path;
    def.code = text(path, obj.value(u"code"), "'code'");
    if (!IsValidReportCode(def.code)) fail(path, cp("'code' inválido."));
    const QJsonValue title = obj.value(u"title");
    if (!title.isUndefined()) def.title = text(path, title, "'title'");

    const QJsonArray params = optionalArray(path, obj, "params");
    for (int i = 0; i < params.size(); ++i) {
        ReportParamDecl decl = readParam(path, params.at(i), i);
        // Compared with SameParamName, as in TParams, so "COD" and "cod" clash here rather than
        // later in MakeParams.
        for (const ReportParamDecl& earlier : def.params)
            if (SameParamName(earlier.name, decl.name))
                fail(path, cp("parâmetro '") + decl.name + "' declarado duas vezes.");
        def.params.push_back(std::move(decl));
    }
    const QJsonValue source = obj.value(u"source");
    // The source may be left out, but once present it needs both server and method.
    if (!source.isUndefined()) {
        const QJsonObject src = entryObject(path, source, "'source'");
        def.source = {requiredText(path, src, "server", "'source'"), requiredText(path, src, "method", "'source'")};
    }
    def.criteria = readList(path, obj, "criteria", &readCriterion);
    const QJsonValue rowName = obj.value(u"rowName");
    if (!rowName.isUndefined()) {
        const QJsonObject names = entryObject(path, rowName, "'rowName'");
        def.rowOne = optionalText(path, names, "one", "'rowName'");
        def.rowMany = optionalText(path, names, "many", "'rowName'");
    }
    // Each of the two words has its own default, so a file giving only 'one' still gets
    // "registros" for the plural.
    if (def.rowOne.empty()) def.rowOne = "registro";
    if (def.rowMany.empty()) def.rowMany = "registros";
    def.emptyText = optionalText(path, obj, "emptyText", "'emptyText'");
    if (def.emptyText.empty()) def.emptyText = cp("Nenhum registro encontrado com os critérios informados.");
    def.columns = readList(path, obj, "columns", &readColumn);
    def.groups = readList(path, obj, "groups", &readGroup);
    def.sort = readList(path, obj, "sort", &readSort);
    return def;
}

}  // namespace pf
