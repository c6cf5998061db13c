#pragma once
#include "core/Api.h"
#include "core/Exceptions.h"

#include <any>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <typeinfo>
#include <vector>

class QJsonValue;

namespace pf {

class TComponent;
class LayoutContext;

// The event every control and component raises with only its sender.
using TNotifyEvent = std::function<void(TComponent* sender)>;

// Named event handlers of a form. A class registers its handlers in its constructor; a derived
// class that registers a name again takes the event from its base (and calls the base's method
// itself where it wants it). The layout binds events to handlers by these names.
class PF_API HandlerTable {
public:
    template <class Fn>
    void Add(const std::string& name, Fn fn)
    {
        entries_[name] = std::any(std::move(fn));
    }
    // The handler of that name as the event's function type; throws pf::Exception when the name
    // is unknown or was registered with another signature.
    template <class Fn>
    Fn Find(const std::string& name) const
    {
        auto it = entries_.find(name);
        if (it == entries_.end()) missing(name);
        if (const Fn* fn = std::any_cast<Fn>(&it->second)) return *fn;
        wrongSignature(name, typeid(Fn).name());
    }

private:
    [[noreturn]] static void missing(const std::string& name);
    [[noreturn]] static void wrongSignature(const std::string& name, const char* wanted);
    std::map<std::string, std::any> entries_;
};

// The base of every control and non-visual component: a name, an owner that destroys it, the
// components it owns, and the hooks by which a layout file fills it.
class PF_API TComponent {
public:
    explicit TComponent(TComponent* owner = nullptr);
    virtual ~TComponent();
    TComponent(const TComponent&) = delete;
    TComponent& operator=(const TComponent&) = delete;

    const std::string& Name() const { return name_; }
    virtual void SetName(const std::string& name);
    TComponent* Owner() const { return owner_; }

    // Owned components, in creation order. Destruction runs in reverse order, so a control is
    // destroyed before the control that holds it.
    const std::vector<TComponent*>& Components() const { return components_; }
    TComponent* FindComponent(std::string_view name) const;
    template <class T>
    T* FindAs(std::string_view name) const { return dynamic_cast<T*>(FindComponent(name)); }

    // Layout streaming. A class reads the properties it knows and passes the others to its base;
    // this base throws for a property that no class knows.
    virtual void ReadProperty(std::string_view name, const QJsonValue& value, LayoutContext& ctx);
    // The layout nests this component in parent. Non-visual components ignore it; controls take
    // parent as their visual parent.
    virtual void SetParentComponent(TComponent* parent);
    // After the whole layout, references included, has been read.
    virtual void Loaded() {}
    // True while the layout is being read: events do not fire then.
    bool IsLoading() const { return loading_; }
    void SetLoading(bool loading) { loading_ = loading; }

    // Handlers that a layout may bind to (meaningful on a form or other root).
    HandlerTable& Handlers() { return handlers_; }
    const HandlerTable& Handlers() const { return handlers_; }

    // A token that lives exactly as long as this component; see Guarded.
    std::weak_ptr<void> LifeToken() const { return life_; }

private:
    void insertComponent(TComponent* c);
    void removeComponent(TComponent* c);

    std::string name_;
    TComponent* owner_ = nullptr;
    std::vector<TComponent*> components_;
    HandlerTable handlers_;
    std::shared_ptr<char> life_ = std::make_shared<char>();
    bool loading_ = false;
};

// A reference to a component that reads as empty once the component is destroyed.
template <class T>
class Guarded {
public:
    Guarded() = default;
    Guarded(T* p) { reset(p); }
    Guarded& operator=(T* p)
    {
        reset(p);
        return *this;
    }
    T* get() const { return token_.expired() ? nullptr : ptr_; }
    T* operator->() const { return get(); }
    explicit operator bool() const { return get() != nullptr; }
    operator T*() const { return get(); }

private:
    void reset(T* p)
    {
        ptr_ = p;
        token_ = p ? p->LifeToken() : std::weak_ptr<void>();
    }
    T* ptr_ = nullptr;
    std::weak_ptr<void> token_;
};

}  // namespace pf
