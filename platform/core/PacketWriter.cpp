#include "core/DataPacket.h"

#include "core/Cp1252.h"
#include "core/MsgWriter.h"
#include "core/PacketFormat.h"
#include "core/TextCodec.h"

#include <algorithm>
#include <cstring>
#include <set>

namespace pf {

namespace {

// The packet's bytes, written in place: the buffer is kept longer than what it holds, so that
// a value is copied once, straight to where it belongs, and the room is checked with one
// comparison. Handed over cut to length.
struct Room {
    std::string buffer;
    std::size_t used = 0;

    char* take(std::size_t n)
    {
        if (buffer.size() - used < n) grow(n);
        char* at = buffer.data() + used;
        used += n;
        return at;
    }
    void write(const char* data, std::size_t n) { std::memcpy(take(n), data, n); }
    void reserve(std::size_t bytes)
    {
        if (buffer.size() < bytes) buffer.resize(bytes);
    }
    [[gnu::noinline]] void grow(std::size_t n) { buffer.resize(std::max({buffer.size() * 2, used + n, std::size_t{256}})); }
    std::string finish()
    {
        buffer.resize(used);
        return std::move(buffer);
    }
};

}  // namespace

struct PacketWriter::Impl {
    std::vector<FieldDef> fields;
    Room out;
    msgpack::packer<Room> pk{out};
    std::size_t rowCountAt = 0;  // where the two counts go once they are known
    std::size_t valueCountAt = 0;
    std::size_t values = 0;
    std::size_t column = 0;  // of the next value: values modulo the field count, kept without dividing
    bool allTexts = false;   // every field is a text: rows may come whole
    bool finished = false;
    std::string scratch;
    // In pieces: the fields' definitions, the headroom of each piece and the values before it.
    bool inPieces = false;
    std::string fieldsMessage;
    std::size_t headroom = 0;
    std::size_t valuesBeforePiece = 0;
    bool pieceTaken = false;

    void writeFields()
    {
        pk.pack_array(static_cast<std::uint32_t>(fields.size()));
        for (const FieldDef& f : fields) {
            pk.pack_array(3);
            pk.pack_str(static_cast<std::uint32_t>(f.name.size()));
            pk.pack_str_body(f.name.data(), static_cast<std::uint32_t>(f.name.size()));
            pk.pack_int64(static_cast<std::int64_t>(f.type));
            pk.pack_int64(f.size);
        }
    }
    void beginPiece()
    {
        out.take(headroom);
        valueCountAt = placeholder(0xdd);  // array 32
        valuesBeforePiece = values;
    }
    void refuseIncompleteRow() const
    {
        const std::size_t nf = fields.size();
        if (nf != 0 && values % nf != 0)
            throw Exception(cp("Pacote de dados com a última linha incompleta: ") + std::to_string(values % nf) +
                            cp(" de ") + std::to_string(nf) + cp(" valores."));
    }

    const FieldDef& next(FieldType wanted, const char* valueKind)
    {
        // The checks run for every value: the messages are made apart, off the common path.
        if (finished || fields.empty() || fields[column].type != wanted) refuse(wanted, valueKind);
        return fields[column];
    }
    [[noreturn, gnu::noinline]] void refuse(FieldType wanted, const char* valueKind) const
    {
        if (finished) throw Exception(cp("Pacote de dados já finalizado: não aceita mais valores."));
        if (fields.empty()) throw Exception(cp("Pacote de dados sem campos não aceita valores."));
        const FieldDef& f = fields[column];
        throw Exception(cp("Campo '") + f.name + cp("' do pacote de dados é do tipo ") + cp(packet::TypeName(f.type)) +
                        cp(" e recebeu ") + cp(valueKind) + ".");
    }
    // The text's length once held in Windows-1252; refuses a text that cannot be held.
    // Off the common path: most texts are ASCII.
    [[gnu::noinline]] std::size_t cp1252Length(std::string_view utf8, const FieldDef& f)
    {
        // Only the length is wanted: the room is kept from text to text, never cleared.
        if (scratch.size() < utf8.size()) scratch.resize(utf8.size());
        std::size_t length = 0;
        using wire::detail::TextResult;
        switch (wire::detail::ToCp1252(utf8, packet::IsNameField(f.name), scratch.data(), length)) {
        case TextResult::Ok: break;
        case TextResult::Malformed:
            throw Exception(cp("Campo '") + f.name + cp("' do pacote de dados recebeu texto com UTF-8 inválido."));
        case TextResult::Unmappable:
            throw Exception(cp("Campo '") + f.name +
                            cp("' do pacote de dados recebeu um caractere que o Windows-1252 não representa: ") +
                            fromUtf8Lossy(utf8));
        }
        return length;
    }
    [[noreturn, gnu::noinline]] static void tooLong(const FieldDef& f, std::size_t length)
    {
        throw Exception(cp("Campo '") + f.name + cp("' do pacote de dados tem tamanho ") + std::to_string(f.size) +
                        cp(" e recebeu um texto de ") + std::to_string(length) + cp(" caracteres."));
    }
    [[gnu::always_inline]] void writeText(std::string_view utf8, const FieldDef& f)
    {
        const std::size_t n = utf8.size();
        if (n < 32 && n <= static_cast<std::size_t>(f.size)) {
            // Most texts: a one-byte header, then the bytes. Their length in Windows-1252 can
            // only be shorter, so only a text that is not ASCII needs checking, that it can be held.
            char* at = out.take(n + 1);
            at[0] = static_cast<char>(0xa0 | n);
            if (!wire::detail::CopyShortText(at + 1, utf8.data(), n)) cp1252Length(utf8, f);
            return;
        }
        // Plain ASCII needs no conversion to be checked.
        const std::size_t length = wire::detail::IsAscii(utf8) ? n : cp1252Length(utf8, f);
        if (length > static_cast<std::size_t>(f.size)) tooLong(f, length);
        pk.pack_str(static_cast<std::uint32_t>(n));
        pk.pack_str_body(utf8.data(), static_cast<std::uint32_t>(n));
    }

    // A 32-bit count written in its full five-byte form, so that it can be filled in later.
    std::size_t placeholder(std::uint8_t marker)
    {
        const std::size_t at = out.used;
        char* p = out.take(5);
        p[0] = static_cast<char>(marker);
        std::memset(p + 1, 0, 4);
        return at;
    }
    void advance()
    {
        ++values;
        if (++column == fields.size()) column = 0;
    }
    void patch(std::size_t at, std::size_t value)
    {
        for (int i = 0; i < 4; ++i) out.buffer[at + 1 + i] = static_cast<char>(value >> (8 * (3 - i)));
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
        if (f.size < 0 || (f.type == FieldType::String && f.size == 0))
            throw Exception(cp("Campo '") + f.name + cp("' do pacote de dados com tamanho inválido (") +
                            std::to_string(f.size) + ").");
    }
    d_->fields = std::move(fields);
    d_->allTexts = !d_->fields.empty() && std::all_of(d_->fields.begin(), d_->fields.end(), [](const FieldDef& f) {
        return f.type == FieldType::String;
    });
    d_->pk.pack_array(4);
    d_->pk.pack_int64(packet::kVersion);
    d_->writeFields();
    d_->rowCountAt = d_->placeholder(0xce);   // uint 32
    d_->valueCountAt = d_->placeholder(0xdd); // array 32
}

PacketWriter PacketWriter::InPieces(std::vector<FieldDef> fields, std::size_t headroom)
{
    PacketWriter w(std::move(fields));
    Impl& d = *w.d_;
    d.out.used = 0;  // the whole packet's header is not wanted
    d.writeFields();
    d.fieldsMessage.assign(d.out.buffer.data(), d.out.used);
    d.out.used = 0;
    d.inPieces = true;
    d.headroom = headroom;
    d.beginPiece();
    return w;
}

PacketWriter::PacketWriter(PacketWriter&&) noexcept = default;
PacketWriter::~PacketWriter() = default;

void PacketWriter::AddText(std::string_view utf8)
{
    d_->writeText(utf8, d_->next(FieldType::String, "um texto"));
    d_->advance();
}

void PacketWriter::AddTextRow(const std::string_view* texts, std::uint64_t nulls)
{
    Impl& d = *d_;
    const std::size_t nf = d.fields.size();
    if (nf > 64) throw Exception(cp("Pacote de dados de ") + std::to_string(nf) + cp(" campos: uma linha inteira tem no máximo 64."));
    if (d.finished || !d.allTexts || d.column != 0) {
        // Whatever a whole row does not cover goes value by value, with the errors of each.
        for (std::size_t c = 0; c < nf; ++c) {
            if ((nulls >> c) & 1) AddNull();
            else AddText(texts[c]);
        }
        return;
    }
    const std::size_t rowStart = d.out.used;
    try {
        for (std::size_t c = 0; c < nf; ++c) {
            if ((nulls >> c) & 1) *d.out.take(1) = static_cast<char>(0xc0);  // nil
            else d.writeText(texts[c], d.fields[c]);
        }
    } catch (...) {
        d.out.used = rowStart;  // a refused row leaves nothing of itself behind
        throw;
    }
    d.values += nf;
}

void PacketWriter::AddInt(std::int64_t value)
{
    d_->next(FieldType::Integer, "um inteiro");
    d_->pk.pack_int64(value);
    d_->advance();
}

void PacketWriter::AddFloat(double value)
{
    d_->next(FieldType::Float, "um número");
    wire::detail::PackFloat64(d_->out, value);
    d_->advance();
}

void PacketWriter::AddDate(double days)
{
    d_->next(FieldType::Date, "uma data");
    wire::detail::PackDateExt(d_->pk, days);
    d_->advance();
}

void PacketWriter::AddNull()
{
    if (d_->finished) throw Exception(cp("Pacote de dados já finalizado: não aceita mais valores."));
    if (d_->fields.empty()) throw Exception(cp("Pacote de dados sem campos não aceita valores."));
    d_->pk.pack_nil();
    d_->advance();
}

void PacketWriter::Reserve(std::size_t bytes) { d_->out.reserve(bytes); }

std::size_t PacketWriter::RowCount() const
{
    return d_->fields.empty() ? 0 : d_->values / d_->fields.size();
}

std::string PacketWriter::Finish()
{
    if (d_->finished) throw Exception(cp("Pacote de dados já finalizado."));
    d_->refuseIncompleteRow();
    if (d_->values > UINT32_MAX) throw Exception(cp("Pacote de dados com valores demais."));
    if (d_->inPieces) return finishFromPiece();
    d_->patch(d_->rowCountAt, RowCount());
    d_->patch(d_->valueCountAt, d_->values);
    d_->finished = true;
    return d_->out.finish();
}

std::string PacketWriter::finishFromPiece()
{
    // No piece has gone: the packet is small, and goes whole after all.
    Impl& d = *d_;
    if (d.pieceTaken) throw Exception(cp("Pacote de dados em partes já entregue em parte."));
    d.patch(d.valueCountAt, d.values);
    const std::size_t values = d.out.used - d.headroom;
    std::string whole;
    whole.reserve(2 + d.fieldsMessage.size() + 5 + values);
    whole += static_cast<char>(0x94);  // array of 4
    whole += static_cast<char>(packet::kVersion);
    whole += d.fieldsMessage;
    whole += static_cast<char>(0xce);  // uint 32
    for (int i = 0; i < 4; ++i) whole += static_cast<char>(RowCount() >> (8 * (3 - i)));
    whole.append(d.out.buffer.data() + d.headroom, values);
    d.finished = true;
    return whole;
}

const std::string& PacketWriter::Fields() const { return d_->fieldsMessage; }

std::size_t PacketWriter::PieceBytes() const { return d_->out.used; }

std::string PacketWriter::TakePiece()
{
    Impl& d = *d_;
    if (!d.inPieces || d.finished) throw Exception(cp("Pacote de dados inteiro não se entrega em partes."));
    d.refuseIncompleteRow();
    if (d.values > UINT32_MAX) throw Exception(cp("Pacote de dados com valores demais."));
    d.patch(d.valueCountAt, d.values - d.valuesBeforePiece);
    d.pieceTaken = true;
    std::string piece = d.out.finish();
    d.out.buffer.clear();
    d.out.used = 0;
    d.out.reserve(piece.size() + piece.size() / 8);  // the next piece is about as large
    d.beginPiece();
    return piece;
}

}  // namespace pf
