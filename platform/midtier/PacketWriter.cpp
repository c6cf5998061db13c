/*
 * Builds a MessagePack packet in one growing string. The constructor checks the fields and writes
 * the header, leaving room for two counts; each Add call then appends one value, and Finish fills
 * the counts in and hands the string over. The running number of values is the only cursor: it
 * decides which field comes next and how many rows are whole.
 */
#include "midtier/DataPacket.h"

#include "core/Cp1252.h"
#include "midtier/MsgWriter.h"
#include "midtier/PacketFormat.h"
#include "midtier/TextCodec.h"

#include <set>

namespace pf {

using wire::detail::MsgPacker;
using wire::detail::StringSink;

// The sink is given the address of out and pk is built on the sink, so Impl has to stay at one
// address, as it does behind d_.
struct PacketWriter::Impl {
    std::vector<FieldDef> fields;
    std::string out;
    StringSink sink{&out};
    MsgPacker pk{sink};
    std::size_t rowCountAt = 0;  // where the two counts go once they are known
    std::size_t valueCountAt = 0;
    std::size_t values = 0;
    bool finished = false;
    // Reused by each AddText, so that its buffer need not be allocated anew.
    std::string scratch;

    // Finds the field the next value belongs to: with 3 fields and 7 values written, 7 % 3 = 1,
    // the second field of the third row. It does not advance; callers raise the count after
    // packing, so a refused value leaves the position unchanged. The check for no fields must
    // precede the modulo.
    const FieldDef& next(FieldType wanted, const char* valueKind)
    {
        if (finished) throw Exception(cp("Pacote de dados já finalizado: não aceita mais valores."));
        if (fields.empty()) throw Exception(cp("Pacote de dados sem campos não aceita valores."));
        const FieldDef& f = fields[values % fields.size()];
        if (f.type != wanted)
            throw Exception(cp("Campo '") + f.name + cp("' do pacote de dados é do tipo ") + cp(packet::TypeName(f.type)) +
                            cp(" e recebeu ") + cp(valueKind) + ".");
        return f;
    }

    // A 32-bit count written in its full five-byte form, so that it can be filled in later.
    std::size_t placeholder(std::uint8_t marker)
    {
        const std::size_t at = out.size();
        out += static_cast<char>(marker);
        out.append(4, '\0');
        return at;
    }
    void patch(std::size_t at, std::size_t value)
    {
        // Big-endian, as MessagePack requires, after the marker byte at position at: 300 becomes
        // 00 00 01 2c. Only the low 32 bits are written, so the caller checks the range.
        for (int i = 0; i < 4; ++i) out[at + 1 + i] = static_cast<char>(value >> (8 * (3 - i)));
    }
};

PacketWriter::PacketWriter(std::vector<FieldDef> fields) : d_(std::make_unique<Impl>())
{
    std::set<std::string> seen;
    for (const FieldDef& f : fields) {
        if (!packet::IsAsciiName(f.name))
            throw Exception(cp("Nome de campo de pacote de dados inválido: '") + f.name + "'.");
        if (!seen.insert(f.name).second)
            throw Exception(cp("Campo '") + f.name + cp("' repetido no pacote de dados."));
        // Only texts need a size above zero; the other types may leave it 0 but not negative.
        if (f.size < 0 || (f.type == FieldType::String && f.size == 0))
            throw Exception(cp("Campo '") + f.name + cp("' do pacote de dados com tamanho inválido (") +
                            std::to_string(f.size) + ").");
    }
    // The parameter is empty after this move, so the checks above come first and the code below
    // reads d_->fields.
    d_->fields = std::move(fields);
    MsgPacker& pk = d_->pk;
    // The four elements are the version, the field list, the row count and the flat array of
    // values.
    pk.pack_array(4);
    pk.pack_int64(packet::kVersion);
    pk.pack_array(static_cast<std::uint32_t>(d_->fields.size()));
    for (const FieldDef& f : d_->fields) {
        pk.pack_array(3);
        pk.pack_str(static_cast<std::uint32_t>(f.name.size()));
        pk.pack_str_body(f.name.data(), static_cast<std::uint32_t>(f.name.size()));
        // The enumerator's number goes into the packet (String 0 to Date 3), so reordering
        // FieldType changes the format.
        pk.pack_int64(static_cast<std::int64_t>(f.type));
        pk.pack_int64(f.size);
    }
    d_->rowCountAt = d_->placeholder(0xce);   // uint 32
    // Must be the last thing the constructor writes: the array's elements follow its header
    // directly.
    d_->valueCountAt = d_->placeholder(0xdd); // array 32
}

PacketWriter::~PacketWriter() = default;

void PacketWriter::AddText(std::string_view utf8)
{
    const FieldDef& f = d_->next(FieldType::String, "um texto");
    // The conversion serves only the checks; the packet receives the original UTF-8. Windows-1252
    // has one byte per character, so scratch.size() counts characters: "ação" is 6 bytes in UTF-8
    // but fits a field of size 4.
    d_->scratch.clear();
    using wire::detail::TextResult;
    switch (wire::detail::AppendCp1252(utf8, packet::IsNameField(f.name), d_->scratch)) {
    case TextResult::Ok: break;
    case TextResult::Malformed:
        throw Exception(cp("Campo '") + f.name + cp("' do pacote de dados recebeu texto com UTF-8 inválido."));
    case TextResult::Unmappable:
        throw Exception(cp("Campo '") + f.name + cp("' do pacote de dados recebeu um caractere que o Windows-1252 não representa: ") +
                        fromUtf8Lossy(utf8));
    }
    if (d_->scratch.size() > static_cast<std::size_t>(f.size))
        throw Exception(cp("Campo '") + f.name + cp("' do pacote de dados tem tamanho ") + std::to_string(f.size) +
                        cp(" e recebeu um texto de ") + std::to_string(d_->scratch.size()) + cp(" caracteres."));
    d_->pk.pack_str(static_cast<std::uint32_t>(utf8.size()));
    d_->pk.pack_str_body(utf8.data(), static_cast<std::uint32_t>(utf8.size()));
    ++d_->values;
}

void PacketWriter::AddInt(std::int64_t value)
{
    d_->next(FieldType::Integer, "um inteiro");
    d_->pk.pack_int64(value);
    ++d_->values;
}

void PacketWriter::AddFloat(double value)
{
    d_->next(FieldType::Float, "um número");
    // Written to the sink directly and not through pk; both append to out, so the order of values
    // holds.
    wire::detail::PackFloat64(d_->sink, value);
    ++d_->values;
}

void PacketWriter::AddDate(double days)
{
    d_->next(FieldType::Date, "uma data");
    wire::detail::PackDateExt(d_->pk, days);
    ++d_->values;
}

// Null suits a field of any type, so this repeats the first two checks of next and skips its type
// check.
void PacketWriter::AddNull()
{
    if (d_->finished) throw Exception(cp("Pacote de dados já finalizado: não aceita mais valores."));
    if (d_->fields.empty()) throw Exception(cp("Pacote de dados sem campos não aceita valores."));
    d_->pk.pack_nil();
    ++d_->values;
}

std::size_t PacketWriter::RowCount() const
{
    // Counts whole rows only: 7 values in 3 fields are 2 rows.
    return d_->fields.empty() ? 0 : d_->values / d_->fields.size();
}

std::string PacketWriter::Finish()
{
    if (d_->finished) throw Exception(cp("Pacote de dados já finalizado."));
    const std::size_t nf = d_->fields.size();
    // A refusal here changes nothing, so the missing values can still be added and Finish called
    // again. Without fields there are no values, and the packet ends with both counts zero.
    if (nf != 0 && d_->values % nf != 0)
        throw Exception(cp("Pacote de dados com a última linha incompleta: ") + std::to_string(d_->values % nf) +
                        cp(" de ") + std::to_string(nf) + cp(" valores."));
    // Covers the row count too, which is never above the number of values.
    if (d_->values > UINT32_MAX) throw Exception(cp("Pacote de dados com valores demais."));
    d_->patch(d_->rowCountAt, RowCount());
    d_->patch(d_->valueCountAt, d_->values);
    // From here on the Add calls and a second Finish throw, since out is moved away; RowCount
    // still answers.
    d_->finished = true;
    return std::move(d_->out);
}

}  // namespace pf
