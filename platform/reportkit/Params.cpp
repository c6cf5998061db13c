/*
 * Holds the typed, named parameters of a report and the mapping between parameter types and their
 * written names. Lookup is a linear search through SameParamName, which CreateParam also uses to
 * refuse duplicates, so a name finds at most one parameter. Storing a value other than null also
 * changes the parameter's type.
 */
#include "reportkit/Params.h"

#include "core/Cp1252.h"
#include "core/Exceptions.h"

#include <algorithm>
#include <array>
#include <utility>

namespace pf {
namespace {

struct TypeEntry {
    TFieldType type;
    const char* name;
};
// Read in both directions, by FieldTypeName and FieldTypeFromName; a new type needs an entry here
// and a case in typeOf.
constexpr std::array<TypeEntry, 6> kTypes{{
    {TFieldType::ftUnknown, "Unknown"},
    {TFieldType::ftString, "String"},
    {TFieldType::ftInteger, "Integer"},
    {TFieldType::ftFloat, "Float"},
    {TFieldType::ftBoolean, "Boolean"},
    {TFieldType::ftDateTime, "DateTime"},
}};

// Changes A to Z only, whatever the locale; accented Windows-1252 letters differ by case, so 'É'
// does not match 'é'.
char lowerAscii(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

TFieldType typeOf(const Variant& v)
{
    switch (v.kind()) {
    case Variant::Kind::Text: return TFieldType::ftString;
    case Variant::Kind::Date: return TFieldType::ftDateTime;
    case Variant::Kind::Int: return TFieldType::ftInteger;
    case Variant::Kind::Double: return TFieldType::ftFloat;
    case Variant::Kind::Bool: return TFieldType::ftBoolean;
    default: return TFieldType::ftUnknown;
    }
}

}  // namespace

const char* FieldTypeName(TFieldType type)
{
    for (const auto& e : kTypes)
        if (e.type == type) return e.name;
    return "Unknown";
}

TFieldType FieldTypeFromName(std::string_view name)
{
    for (const auto& e : kTypes)
        if (e.type != TFieldType::ftUnknown && SameParamName(name, e.name)) return e.type;
    return TFieldType::ftUnknown;
}

bool SameParamName(std::string_view a, std::string_view b)
{
    // The form of std::equal with both ends also compares lengths, so "COD" and "CODE" differ
    // without reading past the shorter one.
    return std::equal(a.begin(), a.end(), b.begin(), b.end(),
                      [](char x, char y) { return lowerAscii(x) == lowerAscii(y); });
}

TParam::TParam(std::string name, TFieldType type) : name_(std::move(name)), type_(type) {}

void TParam::SetAsString(const std::string& text)
{
    value_ = Variant(text);
    type_ = TFieldType::ftString;
}

void TParam::SetAsVariant(const Variant& value)
{
    // type_ is left alone here: an ftInteger parameter set to null is still ftInteger.
    if (value.isEmpty() || value.isNull()) {
        value_ = Variant::Null();
        return;
    }
    // The kind is checked before anything is stored, so a refused value leaves the old value and
    // type in place.
    const TFieldType type = typeOf(value);
    if (type == TFieldType::ftUnknown)
        throw Exception(cp("Parâmetro '") + name_ + "': valor do tipo " + cp(KindName(value.kind())) +
                        cp(" não é aceito."));
    value_ = value;
    type_ = type;
}

std::string TParam::AsString() const { return VarToStr(value_); }

TParam& TParams::CreateParam(TFieldType type, const std::string& name)
{
    if (name.empty()) throw Exception(cp("Parâmetro sem nome."));
    if (FindParam(name)) throw Exception(cp("Parâmetro '") + name + "' repetido.");
    items_.emplace_back(name, type);
    return items_.back();
}

TParam* TParams::FindParam(std::string_view name)
{
    // The cast is sound because this object is not const; the search itself lives in the const
    // overload.
    return const_cast<TParam*>(std::as_const(*this).FindParam(name));
}

const TParam* TParams::FindParam(std::string_view name) const
{
    for (const TParam& p : items_)
        if (SameParamName(p.Name(), name)) return &p;
    return nullptr;
}

TParam& TParams::ParamByName(std::string_view name)
{
    return const_cast<TParam&>(std::as_const(*this).ParamByName(name));
}

const TParam& TParams::ParamByName(std::string_view name) const
{
    if (const TParam* p = FindParam(name)) return *p;
    throw Exception(cp("Parâmetro '") + std::string(name) + cp("' não encontrado."));
}

bool ExistParam(const TParams& params, std::string_view name) { return params.FindParam(name) != nullptr; }

}  // namespace pf
