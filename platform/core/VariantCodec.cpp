/*
 * Converts a Variant to MessagePack and back, choosing the form by kind. Write and ReadVariant
 * mirror each other and call themselves for the items of a list, passing the depth along, so a
 * change to one side's form needs the same change on the other. Texts go through WriteText and
 * ReadText. A Write that throws leaves what it had already packed in the output, which must then
 * be dropped.
 */
#include "core/VariantCodec.h"

#include "core/Cp1252.h"
#include "core/TextCodec.h"
#include "core/Wire.h"

namespace pf::wire::detail {

// A str header gives the length in UTF-8 bytes, so the text is converted first and measured
// afterwards: "ação" is 4 bytes in Windows-1252 and 6 in UTF-8. The room of scratch_ is reused
// from text to text.
void VariantWriter::WriteText(std::string_view cp1252, const char* what)
{
    scratch_.clear();
    if (!AppendUtf8(cp1252, scratch_))
        throw WireError(cp("Não é possível enviar ") + cp(what) +
                        cp(": o texto contém um byte sem caractere no Windows-1252."));
    pk_.pack_str(static_cast<std::uint32_t>(scratch_.size()));
    pk_.pack_str_body(scratch_.data(), static_cast<std::uint32_t>(scratch_.size()));
}

void VariantWriter::Write(const Variant& v, int depth)
{
    // The outermost list is at depth 0 and its items at depth 1. An item inside 33 lists reaches
    // depth 33 and is refused, while an empty 33rd list, at depth 32, still passes.
    if (depth > kMaxNesting)
        throw WireError(cp("Não é possível enviar um valor com listas aninhadas em mais de ") +
                        std::to_string(kMaxNesting) + cp(" níveis."));
    switch (v.kind()) {
    case Variant::Kind::Empty: pk_.pack_nil(); break;
    case Variant::Kind::Null:
        // Null is an extension without data because nil already stands for Empty; the two must
        // stay distinct after the trip.
        pk_.pack_ext(0, kExtNull);
        break;
    case Variant::Kind::Bool: v.asBool() ? pk_.pack_true() : pk_.pack_false(); break;
    case Variant::Kind::Int: pk_.pack_int64(v.asInt()); break;
    case Variant::Kind::Double: PackFloat64(sink_, v.asDouble()); break;
    case Variant::Kind::Date: PackDateExt(pk_, v.asDate().days); break;
    case Variant::Kind::Text: WriteText(v.asText(), "um texto"); break;
    case Variant::Kind::Bytes: {
        // A packet decoded on arrival has no bytes left to send; sending none would lose it.
        if (v.asBytes().content) throw WireError(cp("Não é possível reenviar um pacote de dados já decodificado."));
        const std::string& b = v.asBytes().bytes;
        if (b.size() > UINT32_MAX) throw WireError(cp("Valor binário grande demais para o protocolo."));
        pk_.pack_bin(static_cast<std::uint32_t>(b.size()));
        pk_.pack_bin_body(b.data(), static_cast<std::uint32_t>(b.size()));
        break;
    }
    case Variant::Kind::Array: {
        const auto& items = v.asArray();
        pk_.pack_array(static_cast<std::uint32_t>(items.size()));
        for (const Variant& item : items) Write(item, depth + 1);
        break;
    }
    }
}

std::string ReadText(MsgReader& r, bool lossy)
{
    const std::string_view utf8 = r.ReadStr();
    std::string out;
    out.reserve(utf8.size());
    switch (AppendCp1252(utf8, lossy, out)) {
    case TextResult::Ok: return out;
    // Both failing cases rely on Fail not returning.
    case TextResult::Malformed: r.Fail(cp("texto com UTF-8 inválido"));
    case TextResult::Unmappable: r.Fail(cp("texto com caractere que o Windows-1252 não representa"));
    }
    return out;
}

Variant ReadVariant(MsgReader& r, int depth)
{
    if (depth > kMaxNesting) r.Fail(cp("listas aninhadas em níveis demais"));
    switch (r.Peek()) {
    case MsgType::Nil: r.TryNil(); return Variant();
    case MsgType::Bool: return Variant(r.ReadBool());
    case MsgType::Int: return Variant(r.ReadInt());
    case MsgType::Float: return Variant(r.ReadFloat());
    case MsgType::Str: return Variant(ReadText(r));
    case MsgType::Bin: return Variant(Blob{std::string(r.ReadBin())});
    case MsgType::Array: {
        const std::uint32_t n = r.ReadArray();
        std::vector<Variant> items;
        items.reserve(n);
        for (std::uint32_t i = 0; i < n; ++i) items.push_back(ReadVariant(r, depth + 1));
        return Variant(std::move(items));
    }
    case MsgType::Ext: {
        const MsgExt ext = r.ReadExt();
        if (ext.type == kExtNull && ext.data.empty()) return Variant::Null();
        // The size is tested before the data is read as a date; a known type with another size
        // ends in the error below.
        if (ext.type == kExtDate && ext.data.size() == 8) return Variant(DateTime{DateFromExt(ext.data)});
        r.Fail(cp("extensão de tipo ") + std::to_string(ext.type) + cp(" e tamanho ") +
               std::to_string(ext.data.size()) + cp(" desconhecida"));
    }
    case MsgType::Map: break;
    }
    r.Fail(cp("mapa não é um valor aceito"));
}

}  // namespace pf::wire::detail
