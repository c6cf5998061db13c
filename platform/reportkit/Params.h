#pragma once
#include "core/Api.h"
#include "core/Variant.h"

#include <deque>
#include <string>
#include <string_view>

namespace pf {

// What a query parameter holds. A parameter takes the kind of the value last stored in it;
// before that it has the kind its report definition declares.
enum class TFieldType { ftUnknown, ftString, ftInteger, ftFloat, ftBoolean, ftDateTime };

// The kind as written in report definitions ("String", "DateTime", ...).
PF_API const char* FieldTypeName(TFieldType type);
// The kind of a definition's name, compared without regard to case; ftUnknown when no kind has it.
PF_API TFieldType FieldTypeFromName(std::string_view name);

// One named query parameter of a report. It starts null; setting it stores a value.
class PF_API TParam {
public:
    TParam(std::string name, TFieldType type);

    const std::string& Name() const { return name_; }
    TFieldType DataType() const { return type_; }
    const Variant& Value() const { return value_; }
    bool IsNull() const { return value_.isNull() || value_.isEmpty(); }

    // Stores a text value; an empty text stays a text of length zero, never a null.
    void SetAsString(const std::string& text);
    // Stores a value of any scalar kind and takes its kind; an empty or null variant makes the
    // parameter null again. Throws pf::Exception for kinds a query cannot take (bytes, lists).
    void SetAsVariant(const Variant& value);
    // The value as text: a date as dd/mm/yyyy, null as empty text.
    std::string AsString() const;

private:
    std::string name_;
    TFieldType type_;
    Variant value_ = Variant::Null();
};

// The ordered parameter list of a report. Names are matched without regard to ASCII case, as
// query parameters are in the databases the reports run on; definitions write them upper case.
class PF_API TParams {
public:
    using const_iterator = std::deque<TParam>::const_iterator;
    using iterator = std::deque<TParam>::iterator;

    // Appends a null parameter; throws pf::Exception when the list already has that name.
    TParam& CreateParam(TFieldType type, const std::string& name);

    TParam* FindParam(std::string_view name);
    const TParam* FindParam(std::string_view name) const;
    // Throws pf::Exception "Parâmetro '<name>' não encontrado." when the list lacks it.
    TParam& ParamByName(std::string_view name);
    const TParam& ParamByName(std::string_view name) const;

    int Count() const { return static_cast<int>(items_.size()); }
    TParam& operator[](int index) { return items_.at(static_cast<size_t>(index)); }
    const TParam& operator[](int index) const { return items_.at(static_cast<size_t>(index)); }

    iterator begin() { return items_.begin(); }
    iterator end() { return items_.end(); }
    const_iterator begin() const { return items_.begin(); }
    const_iterator end() const { return items_.end(); }

private:
    // A deque keeps references to parameters valid while the list grows.
    std::deque<TParam> items_;
};

// True when the list declares the parameter.
PF_API bool ExistParam(const TParams& params, std::string_view name);

// Whether two parameter names are the same name.
PF_API bool SameParamName(std::string_view a, std::string_view b);

}  // namespace pf
