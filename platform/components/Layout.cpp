#include "components/Layout.h"

#include "core/Cp1252.h"
#include "components/FileCache.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <map>
#include <memory>
#include <optional>
#include <utility>

namespace pf {
namespace {

// Never destroyed: libraries unregister their classes while the process exits, in an order
// that static destruction does not let us choose.
std::map<std::string, ClassRegistry::Factory>& classes()
{
    static auto* m = new std::map<std::string, ClassRegistry::Factory>;
    return *m;
}

const char* typeName(const QJsonValue& v)
{
    switch (v.type()) {
    case QJsonValue::Null: return "null";
    case QJsonValue::Bool: return "lógico";
    case QJsonValue::Double: return "número";
    case QJsonValue::String: return "texto";
    case QJsonValue::Array: return "lista";
    case QJsonValue::Object: return "objeto";
    case QJsonValue::Undefined: return "indefinido";
    }
    return "?";
}

[[noreturn]] void wrongType(const QJsonValue& v, const char* wanted)
{
    throw Exception(cp(std::string("esperado ") + wanted + ", encontrado " + typeName(v)));
}

// A text of the layout in Windows-1252, converted once when the file is parsed: none when the
// value is no text or holds a character Windows-1252 lacks (reading it then says so).
std::optional<std::string> convertedText(const QJsonValue& v)
{
    return v.isString() ? fromQString(v.toString()) : std::nullopt;
}

// The same for a list of texts (a message table, a font's styles).
std::optional<std::vector<std::string>> convertedTexts(const QJsonValue& v)
{
    if (!v.isArray()) return std::nullopt;
    std::vector<std::string> out;
    for (const QJsonValue& item : v.toArray()) {
        auto text = convertedText(item);
        if (!text) return std::nullopt;
        out.push_back(std::move(*text));
    }
    return out;
}

// A layout object as the reader walks it: the reserved entries apart, and the property names
// and texts converted once, so that a layout kept between openings is not taken apart again on
// each.
struct LayoutProperty {
    std::string name;
    QJsonValue value;
    std::optional<std::string> text;
    std::optional<std::vector<std::string>> texts;
    // What a class made of the value (LayoutContext::Kept). Filled while the layout is read,
    // which happens on the GUI thread only.
    mutable std::any kept;
};

struct LayoutNode {
    QJsonValue object{QJsonValue::Undefined};  // undefined when the file leaves it out
    QJsonValue className{QJsonValue::Undefined};
    QJsonValue inherited{QJsonValue::Undefined};
    std::optional<std::string> objectText, classText, inheritedText;
    std::vector<LayoutProperty> properties;  // in the order the reader meets them
    std::vector<LayoutNode> children;
    // Why the rest of 'children' cannot be read: told once the children before it are read.
    const char* childrenFault = nullptr;
};

LayoutNode digest(const QJsonObject& obj)
{
    LayoutNode node;
    for (auto it = obj.begin(); it != obj.end(); ++it) {
        const QString key = it.key();
        if (key == u"object") node.object = it.value();
        else if (key == u"class") node.className = it.value();
        else if (key == u"inherited") node.inherited = it.value();
        else if (key != u"children") node.properties.push_back(
                {fromQStringLossy(key), it.value(), convertedText(it.value()), convertedTexts(it.value()), {}});
    }
    node.objectText = convertedText(node.object);
    node.classText = convertedText(node.className);
    node.inheritedText = convertedText(node.inherited);
    const QJsonValue children = obj.value(u"children");
    if (children.isUndefined()) return node;
    if (!children.isArray()) {
        node.childrenFault = "'children' deve ser uma lista";
        return node;
    }
    for (const QJsonValue& entry : children.toArray()) {
        if (!entry.isObject()) {
            node.childrenFault = "cada item de 'children' deve ser um objeto";
            break;
        }
        node.children.push_back(digest(entry.toObject()));
    }
    return node;
}

using Layout = std::shared_ptr<const LayoutNode>;

class Reader {
public:
    Reader(TComponent& root, LayoutContext& ctx, std::vector<TComponent*>& created)
        : root_(root), ctx_(ctx), created_(created)
    {
    }

    void readRootObject(const LayoutNode& node, bool inherited)
    {
        if (inherited) {
            if (node.inherited.isUndefined()) fail("", "arquivo derivado sem 'inherited'");
        } else if (!node.inherited.isUndefined()) {
            fail("", "o primeiro arquivo de layout não pode ser 'inherited'");
        }
        if (!node.object.isUndefined()) root_.SetName(text(node.object, node.objectText, "", "object"));
        readProperties(root_, node);
        readChildren(root_, node);
    }

private:
    void readChildren(TComponent& parent, const LayoutNode& node)
    {
        for (const LayoutNode& child : node.children) readChild(parent, child);
        if (node.childrenFault) fail(parent.Name(), node.childrenFault);
    }

    void readChild(TComponent& parent, const LayoutNode& node)
    {
        TComponent* c = nullptr;
        if (!node.inherited.isUndefined()) {
            const std::string name = text(node.inherited, node.inheritedText, parent.Name(), "inherited");
            c = root_.FindComponent(name);
            if (!c) fail(name, "componente herdado inexistente");
        } else {
            const std::string name = text(node.object, node.objectText, parent.Name(), "object");
            const std::string cls = text(node.className, node.classText, name, "class");
            if (name.empty()) fail(parent.Name(), "componente sem 'object'");
            if (root_.FindComponent(name)) fail(name, "nome de componente repetido");
            try {
                c = ClassRegistry::Create(cls, &root_, &parent);
            } catch (const Exception& e) {
                fail(name, e.message());
            }
            c->SetLoading(true);
            c->SetName(name);
            created_.push_back(c);
            c->SetParentComponent(&parent);
        }
        readProperties(*c, node);
        readChildren(*c, node);
    }

    void readProperties(TComponent& c, const LayoutNode& node)
    {
        for (const LayoutProperty& p : node.properties) {
            ctx_.SetConverted(&p.value, p.text ? &*p.text : nullptr, p.texts ? &*p.texts : nullptr, &p.kept);
            try {
                c.ReadProperty(p.name, p.value, ctx_);
            } catch (const Exception& e) {
                ctx_.SetConverted(nullptr, nullptr, nullptr, nullptr);
                fail(c.Name(), "propriedade '" + p.name + "': " + e.message());
            }
        }
        ctx_.SetConverted(nullptr, nullptr, nullptr, nullptr);
    }

    // A reserved entry's text, converted when the file was parsed; else what is wrong with it,
    // told with the file and the component it is in.
    std::string text(const QJsonValue& v, const std::optional<std::string>& converted, const std::string& component,
                     const char* entry)
    {
        if (converted) return *converted;
        try {
            return ctx_.Text(v);
        } catch (const Exception& e) {
            fail(component, std::string("'") + entry + "': " + e.message());
        }
    }

    [[noreturn]] void fail(const std::string& component, const std::string& what)
    {
        throw Exception(cp("Arquivo de layout '") + ctx_.Source() + "'" +
                        (component.empty() ? std::string() : ", componente '" + component + "'") + ": " +
                        what);
    }

    TComponent& root_;
    LayoutContext& ctx_;
    std::vector<TComponent*>& created_;
};

Layout parseFile(const std::string& path)
{
    QFile f(QString::fromStdString(path));
    if (!f.open(QIODevice::ReadOnly))
        throw Exception(cp("Não foi possível abrir o arquivo de layout '") + path + "'.");
    QJsonParseError err;
    QJsonDocument doc = QJsonDocument::fromJson(f.readAll(), &err);
    if (err.error != QJsonParseError::NoError)
        throw Exception(cp("Arquivo de layout '") + path + cp("' inválido (posição ") +
                        std::to_string(err.offset) + "): " + fromQStringLossy(err.errorString()));
    if (!doc.isObject()) throw Exception(cp("Arquivo de layout '") + path + cp("' não descreve um objeto."));
    return std::make_shared<const LayoutNode>(digest(doc.object()));
}

// A screen opens many times in a session: its layout files are parsed once per version. Parsed
// at every opening, the screen took 13.12 M instructions an opening against 10.67 M
// (callgrind, bench_screen_open).
Layout readFile(const std::string& path)
{
    static FileCache<Layout> parsed;
    return parsed.Get(path, parseFile);
}

}  // namespace

void ClassRegistry::Register(const std::string& className, Factory factory)
{
    classes()[className] = factory;
}

void ClassRegistry::Unregister(const std::string& className, Factory factory)
{
    auto it = classes().find(className);
    // A class registered again by a library loaded later keeps that registration.
    if (it != classes().end() && it->second == factory) classes().erase(it);
}

ClassRegistration::ClassRegistration(const char* className, ClassRegistry::Factory factory)
    : className_(className), factory_(factory)
{
    ClassRegistry::Register(className_, factory_);
}

ClassRegistration::~ClassRegistration() { ClassRegistry::Unregister(className_, factory_); }

namespace {
thread_local TComponent* creationParent = nullptr;
}  // namespace

TComponent* ClassRegistry::Create(const std::string& className, TComponent* owner, TComponent* parent)
{
    auto it = classes().find(className);
    if (it == classes().end()) throw Exception("Classe '" + className + cp("' não registrada."));
    struct Scope {
        explicit Scope(TComponent* p) { creationParent = p; }
        ~Scope() { creationParent = nullptr; }
    } scope(parent);
    return it->second(owner);
}

TComponent* ClassRegistry::TakeCreationParent() { return std::exchange(creationParent, nullptr); }

std::string LayoutContext::Text(const QJsonValue& v) const
{
    if (&v == convertedValue_ && convertedText_) return *convertedText_;
    if (!v.isString()) wrongType(v, "texto");
    auto text = fromQString(v.toString());
    if (!text) throw Exception(cp("texto com caractere fora do Windows-1252"));
    return *text;
}

int LayoutContext::Int(const QJsonValue& v) const
{
    if (!v.isDouble()) wrongType(v, "inteiro");
    const double d = v.toDouble();
    if (d != static_cast<double>(static_cast<int>(d))) wrongType(v, "inteiro");
    return static_cast<int>(d);
}

double LayoutContext::Number(const QJsonValue& v) const
{
    if (!v.isDouble()) wrongType(v, "número");
    return v.toDouble();
}

bool LayoutContext::Bool(const QJsonValue& v) const
{
    if (!v.isBool()) wrongType(v, "lógico");
    return v.toBool();
}

std::vector<std::string> LayoutContext::Texts(const QJsonValue& v) const
{
    if (&v == convertedValue_ && convertedTexts_) return *convertedTexts_;
    if (!v.isArray()) wrongType(v, "lista de textos");
    std::vector<std::string> out;
    for (const QJsonValue& item : v.toArray()) out.push_back(Text(item));
    return out;
}

void LayoutContext::Reference(const QJsonValue& v, std::function<void(TComponent*)> assign)
{
    pending_.emplace_back(Text(v), std::move(assign));
}

void LayoutContext::ResolveReferences()
{
    for (auto& [name, assign] : pending_) {
        TComponent* c = root_.FindComponent(name);
        if (!c && root_.Name() == name) c = &root_;
        if (!c) throw Exception(cp("Arquivo de layout '") + source_ + "': componente '" + name +
                                cp("' referenciado não existe."));
        assign(c);
    }
    pending_.clear();
}

void LoadLayouts(TComponent& root, const std::vector<std::string>& paths)
{
    std::vector<TComponent*> created;
    root.SetLoading(true);
    // References resolve after every file, so a derived file may name components of the base
    // and the base may name components that only the derived file adds.
    std::vector<std::unique_ptr<LayoutContext>> contexts;
    try {
        for (size_t i = 0; i < paths.size(); ++i) {
            contexts.push_back(std::make_unique<LayoutContext>(root, paths[i]));
            Reader(root, *contexts.back(), created).readRootObject(*readFile(paths[i]), i > 0);
        }
        for (auto& ctx : contexts) ctx->ResolveReferences();
    } catch (...) {
        for (TComponent* c : created) c->SetLoading(false);
        root.SetLoading(false);
        throw;
    }
    for (TComponent* c : created) c->SetLoading(false);
    root.SetLoading(false);
    for (TComponent* c : created) c->Loaded();
    root.Loaded();
}

void Publisher::Bind(TComponent& root) const
{
    for (const Entry& e : entries_) {
        TComponent* c = root.FindComponent(e.name);
        if (!c) throw Exception("O layout de '" + root.Name() + cp("' não tem o componente '") + e.name + "'.");
        e.assign(c);
    }
}

}  // namespace pf
