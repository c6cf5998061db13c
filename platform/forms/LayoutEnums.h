#pragma once
#include "core/Cp1252.h"
#include "core/Exceptions.h"
#include "components/Layout.h"

#include <QJsonValue>

#include <initializer_list>
#include <string>
#include <utility>

namespace pf {

// Reads an enumeration that a layout names by its identifier ("bvRaised"): the layout format
// names each value with its kind's prefix (bv bevel, ta alignment, bs border style, ...).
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
