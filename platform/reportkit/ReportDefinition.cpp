#include "reportkit/ReportDefinition.h"

#include "core/Cp1252.h"
#include "core/Exceptions.h"

#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>

namespace pf {
namespace {

[[noreturn]] void fail(const std::string& path, const std::string& what)
{
    throw Exception(cp("Definição de relatório '") + path + cp("' inválida: ") + what);
}

std::string text(const std::string& path, const QJsonValue& v, const std::string& what)
{
    if (!v.isString()) fail(path, what + " deve ser um texto.");
    auto t = fromQString(v.toString());
    if (!t) fail(path, what + cp(" tem caractere fora do Windows-1252."));
    return *t;
}

QJsonArray optionalArray(const std::string& path, const QJsonObject& obj, const char* key)
{
    const QJsonValue v = obj.value(QLatin1String(key));
    if (v.isUndefined() || v.isNull()) return {};
    if (!v.isArray()) fail(path, std::string("'") + key + "' deve ser uma lista.");
    return v.toArray();
}

ReportParamDecl readParam(const std::string& path, const QJsonValue& entry, int index)
{
    const std::string where = cp("parâmetro nº ") + std::to_string(index + 1);
    if (!entry.isObject()) fail(path, where + " deve ser um objeto com 'name' e 'type'.");
    const QJsonObject obj = entry.toObject();
    ReportParamDecl decl;
    decl.name = text(path, obj.value(u"name"), where + ": 'name'");
    if (decl.name.empty()) fail(path, where + ": 'name' vazio.");
    const QJsonValue type = obj.value(u"type");
    if (!type.isUndefined()) {
        const std::string typeName = text(path, type, where + ": 'type'");
        decl.type = FieldTypeFromName(typeName);
        if (decl.type == TFieldType::ftUnknown)
            fail(path, cp("parâmetro '") + decl.name + "': tipo '" + typeName +
                           "' desconhecido (use String, DateTime, Integer, Float ou Boolean).");
    }
    return decl;
}

}  // namespace

TParams ReportDefinition::MakeParams() const
{
    TParams out;
    for (const ReportParamDecl& d : params) out.CreateParam(d.type, d.name);
    return out;
}

bool IsValidReportCode(const std::string& code)
{
    if (code.empty()) return false;
    for (char c : code) {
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
    if (!base.empty() && base.back() != '/') base += '/';
    return base + code + ".json";
}

std::optional<std::string> FindReportDefinition(const std::string& dir, const std::string& code)
{
    if (dir.empty() || !IsValidReportCode(code)) return std::nullopt;
    const std::string path = ReportDefinitionPath(dir, code);
    const QFileInfo info(QString::fromStdString(path));
    if (!info.isFile() || !info.isReadable()) return std::nullopt;
    return path;
}

ReportDefinition LoadReportDefinition(const std::string& path)
{
    QFile f(QString::fromStdString(path));
    if (!f.open(QIODevice::ReadOnly))
        throw Exception(cp("Não foi possível abrir a definição de relatório '") + path + "': " +
                        fromQStringLossy(f.errorString()) + ".");
    QJsonParseError err;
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
        for (const ReportParamDecl& earlier : def.params)
            if (SameParamName(earlier.name, decl.name))
                fail(path, cp("parâmetro '") + decl.name + "' declarado duas vezes.");
        def.params.push_back(std::move(decl));
    }
    def.columns = optionalArray(path, obj, "columns");
    def.groups = optionalArray(path, obj, "groups");
    def.sort = optionalArray(path, obj, "sort");
    return def;
}

}  // namespace pf
