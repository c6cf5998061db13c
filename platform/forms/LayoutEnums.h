#pragma once
#include "core/Cp1252.h"
#include "core/Exceptions.h"
#include "core/Layout.h"

#include <QJsonValue>

#include <initializer_list>
#include <string>
#include <utility>

namespace pf {

// Reads an enumeration that a layout names by its Delphi identifier ("bvRaised").
template <class E>
E ReadEnum(const QJsonValue& value, const LayoutContext& ctx,
           std::initializer_list<std::pair<const char*, E>> names)
{
    const std::string text = ctx.Text(value);
    for (const auto& [name, e] : names)
        if (text == name) return e;
    std::string known;
    for (const auto& [name, e] : names) known += (known.empty() ? "" : ", ") + std::string(name);
    throw Exception("valor '" + text + cp("' inválido; use um de: ") + known);
}

}  // namespace pf
