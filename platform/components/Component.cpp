/*
 * Implements ownership by name: a component enters its owner's list when constructed and leaves it
 * when destroyed, taking its own components with it. The property hook here is the end of the
 * chain and throws for a name no class took.
 */
#include "components/Component.h"

#include "core/Cp1252.h"
#include "components/Layout.h"

#include <QJsonValue>

#include <algorithm>

namespace pf {

void HandlerTable::missing(const std::string& name)
{
    throw Exception("Manipulador de evento '" + name + "' inexistente.");
}

void HandlerTable::wrongSignature(const std::string& name, const char* wanted)
{
    throw Exception("Manipulador de evento '" + name + "' com assinatura diferente da esperada (" +
                    wanted + ").");
}

TComponent::TComponent(TComponent* owner) : owner_(owner)
{
    if (owner_) owner_->insertComponent(this);
}

TComponent::~TComponent()
{
    // Released first, so a Guarded reference already reads as empty while the owned components are
    // being destroyed.
    life_.reset();
    // Reverse order: children were created after their parents. A component may destroy others
    // as it goes (a widget its child widgets), and each leaves the list as it dies.
    while (!components_.empty()) {
        TComponent* last = components_.back();
        components_.pop_back();
        // Already off the list and now without an owner, the child does not call removeComponent
        // from its destructor.
        last->owner_ = nullptr;
        delete last;
    }
    if (owner_) owner_->removeComponent(this);
}

void TComponent::SetName(const std::string& name) { name_ = name; }

TComponent* TComponent::FindComponent(std::string_view name) const
{
    // Looks at directly owned components only; of two with the same name, the one created first is
    // found.
    for (TComponent* c : components_)
        if (c->name_ == name) return c;
    return nullptr;
}

void TComponent::insertComponent(TComponent* c) { components_.push_back(c); }

void TComponent::removeComponent(TComponent* c)
{
    auto it = std::find(components_.begin(), components_.end(), c);
    if (it != components_.end()) components_.erase(it);
}

void TComponent::ReadProperty(std::string_view name, const QJsonValue&, LayoutContext&)
{
    throw Exception("Propriedade '" + std::string(name) + "' desconhecida.");
}

void TComponent::SetParentComponent(TComponent*) {}

}  // namespace pf
