#pragma once
#include "core/Api.h"
#include "components/Component.h"

#include <QJsonValue>

#include <any>
#include <functional>
#include <string>
#include <vector>

namespace pf {

// Classes that a layout file can name. Each library registers its classes when it is loaded
// and takes them out again when it is unloaded, so that nothing refers to code that is gone.
class PF_API ClassRegistry {
public:
    using Factory = TComponent* (*)(TComponent* owner);
    static void Register(const std::string& className, Factory factory);
    static void Unregister(const std::string& className, Factory factory);
    // Creates an instance owned by owner; throws pf::Exception for an unknown class. With a
    // parent, the instance is about to be placed in it (see TakeCreationParent).
    static TComponent* Create(const std::string& className, TComponent* owner, TComponent* parent = nullptr);
    // The parent given to the Create that is making a component, taken once: a control reads it
    // while it is being made, so that its widget is made inside its parent's from the start
    // rather than made alone and moved there. Anything made while that one is made gets none.
    static TComponent* TakeCreationParent();
};

// Keeps one class registered for as long as the library that defines it is loaded.
class PF_API ClassRegistration {
public:
    ClassRegistration(const char* className, ClassRegistry::Factory factory);
    ~ClassRegistration();
    ClassRegistration(const ClassRegistration&) = delete;
    ClassRegistration& operator=(const ClassRegistration&) = delete;

private:
    std::string className_;
    ClassRegistry::Factory factory_;
};

// Registers class T under its own name at load time: PF_REGISTER_CLASS(TLabel).
#define PF_REGISTER_CLASS(T)                                                                        \
    namespace {                                                                                     \
    const ::pf::ClassRegistration pfRegistration_##T(                                              \
        #T, [](::pf::TComponent* o) -> ::pf::TComponent* { return new T(o); });                     \
    }

// What a component sees while one of its properties is read.
class PF_API LayoutContext {
public:
    LayoutContext(TComponent& root, std::string source) : root_(root), source_(std::move(source)) {}

    TComponent& Root() const { return root_; }
    const std::string& Source() const { return source_; }

    // Typed readings of a property value; each throws pf::Exception when the value has another type.
    std::string Text(const QJsonValue& v) const;  // as Windows-1252; refuses what it cannot hold
    int Int(const QJsonValue& v) const;
    double Number(const QJsonValue& v) const;
    bool Bool(const QJsonValue& v) const;
    std::vector<std::string> Texts(const QJsonValue& v) const;  // an array of texts

    // The root's handler named by the value, as the event's function type.
    template <class Fn>
    Fn Handler(const QJsonValue& v) const
    {
        return root_.Handlers().template Find<Fn>(Text(v));
    }

    // A reference to another component of the root, resolved once the whole layout is read
    // (the component may come later in the file). Throws then when the name is unknown.
    void Reference(const QJsonValue& v, std::function<void(TComponent*)> assign);
    template <class T>
    void ReferenceAs(const QJsonValue& v, std::function<void(T*)> assign)
    {
        const std::string name = Text(v);
        Reference(v, [name, assign = std::move(assign)](TComponent* c) {
            T* typed = dynamic_cast<T*>(c);
            if (!typed) throw Exception("Componente '" + name + "' de tipo inadequado.");
            assign(typed);
        });
    }

    void ResolveReferences();

    // What read(v) makes of the property value being read (a font, say), kept with the parsed
    // layout: the same layout read again, at the next opening of its screen, gets it back
    // without taking the value apart anew. read must depend on the value alone, not on the
    // component being read; it may throw, and nothing is kept then. For any other value, read
    // runs every time. Worth it for the fonts: a screen opening took 10.75 M instructions with
    // each font taken apart anew, 10.68 M with them kept (callgrind, bench_screen_open).
    template <class T, class Read>
    T Kept(const QJsonValue& v, Read read) const
    {
        if (&v != convertedValue_ || !kept_) return read(v);
        if (const T* known = std::any_cast<T>(kept_)) return *known;
        T made = read(v);
        *kept_ = made;
        return made;
    }

    // The layout reader's own: the property value being read and its text or texts, converted
    // when the file was parsed (null when it is none), which Text and Texts then give without
    // converting again, and the place where Kept keeps what it made of it. Converting every
    // text at every opening instead: 10.80 M instructions a screen opening against 10.67 M
    // (callgrind, bench_screen_open).
    void SetConverted(const QJsonValue* value, const std::string* text, const std::vector<std::string>* texts,
                      std::any* kept)
    {
        convertedValue_ = value;
        convertedText_ = text;
        convertedTexts_ = texts;
        kept_ = kept;
    }

private:
    TComponent& root_;
    std::string source_;
    const QJsonValue* convertedValue_ = nullptr;
    const std::string* convertedText_ = nullptr;
    const std::vector<std::string>* convertedTexts_ = nullptr;
    std::any* kept_ = nullptr;
    std::vector<std::pair<std::string, std::function<void(TComponent*)>>> pending_;
};

// Reads layout files into root, in order: the first describes the root and creates its
// components; each later one ("inherited") changes components that exist already and adds new
// ones, as a derived form changes its base's layout. Events do not fire while reading.
// Paths may be Qt resource paths (":/..."). Throws pf::Exception naming the file, the component
// and the property at fault.
PF_API void LoadLayouts(TComponent& root, const std::vector<std::string>& paths);

// Published references of a form: members bound by name to the components the layout made.
class PF_API Publisher {
public:
    template <class T>
    void Add(const std::string& name, T*& member)
    {
        entries_.push_back({name, [&member, name](TComponent* c) {
                                T* typed = dynamic_cast<T*>(c);
                                if (!typed) throw Exception("Componente '" + name + "' de tipo inadequado.");
                                member = typed;
                            }});
    }
    // Binds every entry; throws pf::Exception naming the first component the root lacks.
    void Bind(TComponent& root) const;

private:
    struct Entry {
        std::string name;
        std::function<void(TComponent*)> assign;
    };
    std::vector<Entry> entries_;
};

}  // namespace pf
