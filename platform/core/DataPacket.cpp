#include "core/DataPacket.h"

#include "core/Cp1252.h"
#include "core/DateUtils.h"
#include "core/Variant.h"
#include "core/MsgReader.h"
#include "core/MsgWriter.h"
#include "core/PacketFormat.h"
#include "core/TextCodec.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>
#include <set>

namespace pf {

using wire::detail::MsgReader;
using wire::detail::MsgType;

// Every cell's text lies in one buffer, back to back; a cell is only the offset where its text
// ends. Numbers are kept a second time as doubles, for the numeric columns alone.
namespace {
// 01/01/0001 and 31/12/9999 as day counts from 30/12/1899.
constexpr double kFirstDay = -693593;
constexpr double kLastDay = 2958465;

// The texts' bytes. Raw memory rather than a string: the decoder writes into room it has taken
// for the worst case, and cutting that room to size afterwards moves nothing (realloc shrinks
// in place) where a string's shrink_to_fit would copy every text once more.
class TextBytes {
public:
    char* data() { return bytes_.get(); }
    const char* data() const { return bytes_.get(); }
    std::size_t size() const { return size_; }
    // Room for exactly n bytes; what it held is kept, up to n.
    void resize(std::size_t n)
    {
        if (n == size_) return;
        // One byte at least: realloc of zero bytes may free and give back nothing.
        void* moved = std::realloc(bytes_.get(), n == 0 ? 1 : n);
        if (!moved) throw std::bad_alloc();
        bytes_.release();
        bytes_.reset(static_cast<char*>(moved));
        size_ = n;
    }

private:
    struct Free {
        void operator()(char* p) const { std::free(p); }
    };
    std::unique_ptr<char, Free> bytes_;
    std::size_t size_ = 0;
};

struct PacketData {
    std::vector<FieldDef> fields;
    std::vector<int> numericColumn;  // per field: its column among the numeric ones, or -1
    std::size_t numericCount = 0;
    std::size_t rows = 0;
    TextBytes text;
    std::vector<std::uint32_t> ends;
    std::vector<std::uint64_t> nullBits;
    std::vector<double> numbers;

    std::size_t cell(std::size_t row, std::size_t field) const
    {
        if (row >= rows || field >= fields.size())
            throw Exception(cp("Pacote de dados: linha ") + std::to_string(row) + cp(" ou campo ") +
                            std::to_string(field) + cp(" fora dos limites."));
        return row * fields.size() + field;
    }
};

[[noreturn]] void failPacket(const std::string& what, std::size_t position)
{
    throw Exception(cp("Pacote de dados inválido (byte ") + std::to_string(position) + "): " + what + ".");
}

// Decodes a whole packet, or one that comes in pieces (fields, then rows), into PacketData.
class Decoder {
public:
    explicit Decoder(PacketData& p) : p_(p) {}

    void Whole(std::string_view bytes)
    {
        MsgReader r(bytes, failPacket);
        const std::uint32_t n = r.ReadArray();
        if (n != 4) r.Fail(cp("esperada uma lista de 4 elementos, encontrados ") + std::to_string(n));
        const std::int64_t version = r.ReadInt();
        if (version != packet::kVersion) r.Fail(cp("versão ") + std::to_string(version) + cp(" desconhecida"));
        readFields(r);
        const std::int64_t rows = r.ReadInt();
        if (rows < 0 || rows > UINT32_MAX) r.Fail(cp("número de linhas inválido (") + std::to_string(rows) + ")");
        const std::uint32_t values = r.ReadArray();
        const std::size_t nf = p_.fields.size();
        if (values != static_cast<std::size_t>(rows) * nf)
            r.Fail(std::to_string(values) + cp(" valores para ") + std::to_string(rows) + cp(" linhas de ") +
                   std::to_string(nf) + " campos");
        if (nf == 0 && rows != 0) r.Fail(cp("linhas sem campos"));
        // UTF-8 is never shorter than Windows-1252, so what is left of the packet bounds the
        // texts: they are written straight into that room and the buffer is cut to size after.
        p_.text.resize(r.Left());
        readValues(r, static_cast<std::size_t>(rows));
        r.ExpectEnd();
        p_.text.resize(used_);
    }

    void Fields(std::string_view bytes)
    {
        MsgReader r(bytes, failPacket);
        readFields(r);
        r.ExpectEnd();
    }

    // One piece: the values of whole rows, after those of the pieces before it.
    void Rows(std::string_view bytes)
    {
        MsgReader r(bytes, failPacket);
        const std::uint32_t values = r.ReadArray();
        const std::size_t nf = p_.fields.size();
        if (nf == 0) {
            if (values != 0) r.Fail(cp("linhas sem campos"));
        } else if (values % nf != 0) {
            r.Fail(std::to_string(values) + cp(" valores não formam linhas inteiras de ") + std::to_string(nf) + " campos");
        }
        if (p_.text.size() - used_ < r.Left())
            p_.text.resize(std::max(used_ + r.Left(), p_.text.size() * 2));  // doubling: a text is moved O(1) times
        readValues(r, nf == 0 ? 0 : values / nf);
        r.ExpectEnd();
    }

    void Finish(std::uint64_t rows)
    {
        if (rows != p_.rows)
            throw Exception(cp("Pacote de dados inválido: anunciadas ") + std::to_string(rows) + cp(" linhas, recebidas ") +
                            std::to_string(p_.rows) + ".");
        p_.text.resize(used_);
        // Grown piece by piece, the tables may hold up to twice the room they need.
        p_.ends.shrink_to_fit();
        p_.nullBits.shrink_to_fit();
        p_.numbers.shrink_to_fit();
    }

private:
    void readFields(MsgReader& r)
    {
        const std::uint32_t n = r.ReadArray();
        std::set<std::string_view> seen;
        p_.fields.reserve(n);
        for (std::uint32_t i = 0; i < n; ++i) {
            if (r.ReadArray() != 3) r.Fail(cp("definição de campo sem nome, tipo e tamanho"));
            const std::string_view name = r.ReadStr();
            if (!packet::IsAsciiName(name)) r.Fail(cp("nome de campo inválido"));
            if (!seen.insert(name).second) r.Fail(cp("campo '") + std::string(name) + cp("' repetido"));
            const std::int64_t type = r.ReadInt();
            if (type < 0 || type > static_cast<std::int64_t>(FieldType::Date))
                r.Fail(cp("campo '") + std::string(name) + cp("' de tipo desconhecido (") + std::to_string(type) + ")");
            const std::int64_t size = r.ReadInt();
            const auto ftype = static_cast<FieldType>(type);
            if (size < 0 || size > INT32_MAX || (ftype == FieldType::String && size == 0))
                r.Fail(cp("campo '") + std::string(name) + cp("' com tamanho inválido (") + std::to_string(size) + ")");
            p_.fields.push_back(FieldDef{std::string(name), ftype, static_cast<int>(size)});
            const bool numeric = ftype != FieldType::String;
            p_.numericColumn.push_back(numeric ? static_cast<int>(p_.numericCount++) : -1);
        }
        lossy_.resize(n);  // read for every text: bytes, not bits
        for (std::size_t f = 0; f < n; ++f) lossy_[f] = packet::IsNameField(p_.fields[f].name);
    }

    // Room for n items: exactly, for a whole packet; at least doubled, for a piece after others,
    // so that the items already there are moved a few times, not once per piece.
    template <typename T>
    static void reserveFor(std::vector<T>& v, std::size_t n)
    {
        if (v.capacity() < n) v.reserve(std::max(n, v.capacity() * 2));
    }

    // rows more rows, after p_.rows; p_.text has room for their texts.
    void readValues(MsgReader& r, std::size_t rows)
    {
        const std::size_t nf = p_.fields.size();
        const std::size_t first = p_.rows;
        const std::size_t cells = (first + rows) * nf;
        reserveFor(p_.ends, cells);
        p_.nullBits.resize((cells + 63) / 64, 0);
        reserveFor(p_.numbers, (first + rows) * p_.numericCount);
        for (std::size_t row = first; row < first + rows; ++row) {
            for (std::size_t f = 0; f < nf; ++f) {
                const FieldDef& def = p_.fields[f];
                if (r.TryNil()) {
                    const std::size_t i = row * nf + f;
                    p_.nullBits[i / 64] |= std::uint64_t{1} << (i % 64);
                    if (def.type != FieldType::String) p_.numbers.push_back(0.0);
                } else if (def.type == FieldType::String) {
                    readText(r, row, def, lossy_[f]);
                } else {
                    readNumber(r, row, def);
                }
                if (used_ > UINT32_MAX) r.Fail(cp("textos grandes demais"));
                p_.ends.push_back(static_cast<std::uint32_t>(used_));
            }
            p_.rows = row + 1;
        }
    }

    void readText(MsgReader& r, std::size_t row, const FieldDef& def, bool lossy)
    {
        std::string_view utf8;
        if (!r.TryStr(utf8)) wrongType(r, row, def);
        char* out = p_.text.data() + used_;
        std::size_t length = utf8.size();
        // A short ASCII text is its own Windows-1252 form: copied and checked in one pass.
        if (length >= 32 || !wire::detail::CopyShortText(out, utf8.data(), length)) {
            using wire::detail::TextResult;
            switch (wire::detail::ToCp1252(utf8, lossy, out, length)) {
            case TextResult::Ok: break;
            case TextResult::Malformed: r.Fail(at(row, def) + cp("texto com UTF-8 inválido"));
            case TextResult::Unmappable: r.Fail(at(row, def) + cp("caractere que o Windows-1252 não representa"));
            }
        }
        used_ += length;
        if (length > static_cast<std::size_t>(def.size))
            r.Fail(at(row, def) + cp("texto de ") + std::to_string(length) + cp(" caracteres excede o tamanho ") +
                    std::to_string(def.size));
    }

    void readNumber(MsgReader& r, std::size_t row, const FieldDef& def)
    {
        // The number's text is written here, as VarToStr gives it, rather than made as a string
        // of its own for each value.
        char text[kNumberTextRoom];
        char* end = text;
        const MsgType type = r.Peek();
        if (def.type == FieldType::Integer && type == MsgType::Int) {
            const std::int64_t v = r.ReadInt();
            p_.numbers.push_back(static_cast<double>(v));
            end = FormatNumberTo(text, v);
        } else if (def.type == FieldType::Float && type == MsgType::Float) {
            const double v = r.ReadFloat();
            p_.numbers.push_back(v);
            end = FormatNumberTo(text, v);
        } else if (def.type == FieldType::Date && type == MsgType::Ext) {
            const auto ext = r.ReadExt();
            if (ext.type != wire::detail::kExtDate || ext.data.size() != 8) wrongType(r, row, def);
            const double days = wire::detail::DateFromExt(ext.data);
            // Only the days of the years 1 to 9999 are dates; anything else cannot be shown.
            if (!(days >= kFirstDay && days < kLastDay + 1))
                r.Fail(at(row, def) + cp("data fora do intervalo de 01/01/0001 a 31/12/9999"));
            p_.numbers.push_back(days);
            end = FormatDateTo(text, DateTime{days});
        } else {
            wrongType(r, row, def);
        }
        // A number's text may be longer than its MessagePack form, so it may need more room.
        const auto length = static_cast<std::size_t>(end - text);
        if (p_.text.size() - used_ < length + r.Left()) p_.text.resize(used_ + length + r.Left());
        std::memcpy(p_.text.data() + used_, text, length);
        used_ += length;
    }

    std::string at(std::size_t row, const FieldDef& def) const
    {
        return cp("linha ") + std::to_string(row + 1) + cp(", campo '") + def.name + "': ";
    }

    [[noreturn]] void wrongType(MsgReader& r, std::size_t row, const FieldDef& def)
    {
        r.Fail(at(row, def) + cp("esperado ") + cp(packet::TypeName(def.type)) + cp(", encontrado ") +
               cp(wire::detail::MsgTypeName(r.Peek())));
    }

    PacketData& p_;
    std::vector<unsigned char> lossy_;  // per field: a name, where '?' may stand for a character
    std::size_t used_ = 0;  // bytes of p_.text that hold texts
};

}  // namespace

struct DataPacket::Impl : PacketData {};

DataPacket::DataPacket() : d_(std::make_shared<Impl>()) {}
DataPacket::DataPacket(std::shared_ptr<const Impl> decoded) : d_(std::move(decoded)) {}
DataPacket::~DataPacket() = default;
DataPacket::DataPacket(const DataPacket&) = default;
DataPacket& DataPacket::operator=(const DataPacket&) = default;
DataPacket::DataPacket(DataPacket&&) noexcept = default;
DataPacket& DataPacket::operator=(DataPacket&&) noexcept = default;

DataPacket DataPacket::Decode(std::string_view bytes)
{
    auto impl = std::make_shared<Impl>();
    Decoder(*impl).Whole(bytes);
    return DataPacket(std::move(impl));
}

DataPacket DataPacket::Of(const Blob& blob)
{
    if (!blob.content) return Decode(blob.bytes);
    if (const auto* received = dynamic_cast<const ReceivedPacket*>(blob.content.get())) return received->packet;
    throw Exception(cp("Pacote de dados inválido: o valor recebido não é um pacote de dados."));
}

ReceivedPacket::ReceivedPacket(DataPacket p) : packet(std::move(p)) {}
ReceivedPacket::~ReceivedPacket() = default;

struct PacketReceiver::Impl {
    std::shared_ptr<DataPacket::Impl> packet = std::make_shared<DataPacket::Impl>();
    Decoder decoder{*packet};
    bool started = false;
    bool broken = false;  // a piece was refused: what was kept is of no use

    template <typename Step>
    void step(Step&& run)
    {
        if (broken) throw Exception(cp("Pacote de dados em partes já recusado."));
        try {
            run();
        } catch (...) {
            broken = true;
            throw;
        }
    }
};

PacketReceiver::PacketReceiver() : d_(std::make_unique<Impl>()) {}
PacketReceiver::~PacketReceiver() = default;

void PacketReceiver::Start(std::string_view fields)
{
    d_->step([&] {
        if (d_->started) throw Exception(cp("Pacote de dados em partes começado duas vezes."));
        d_->started = true;
        d_->decoder.Fields(fields);
    });
}

void PacketReceiver::Add(std::string_view values)
{
    d_->step([&] {
        if (!d_->started) throw Exception(cp("Linhas de um pacote de dados antes dos seus campos."));
        d_->decoder.Rows(values);
    });
}

DataPacket PacketReceiver::Finish(std::uint64_t rows)
{
    d_->step([&] {
        if (!d_->started) throw Exception(cp("Fim de um pacote de dados que não começou."));
        d_->decoder.Finish(rows);
    });
    d_->broken = true;  // handed over: nothing more may be added
    return DataPacket(std::move(d_->packet));
}

const std::vector<FieldDef>& DataPacket::Fields() const { return d_->fields; }

int DataPacket::FieldIndex(std::string_view name) const
{
    for (std::size_t i = 0; i < d_->fields.size(); ++i)
        if (d_->fields[i].name == name) return static_cast<int>(i);
    return -1;
}

std::size_t DataPacket::RowCount() const { return d_->rows; }

bool DataPacket::IsNull(std::size_t row, std::size_t field) const
{
    const std::size_t i = d_->cell(row, field);
    return (d_->nullBits[i / 64] >> (i % 64)) & 1;
}

std::string_view DataPacket::Text(std::size_t row, std::size_t field) const
{
    const std::size_t i = d_->cell(row, field);
    const std::uint32_t begin = i == 0 ? 0 : d_->ends[i - 1];
    return std::string_view(d_->text.data() + begin, d_->ends[i] - begin);
}

double DataPacket::Number(std::size_t row, std::size_t field) const
{
    d_->cell(row, field);  // bounds
    const int column = d_->numericColumn[field];
    if (column < 0) throw Exception(cp("Campo '") + d_->fields[field].name + cp("' do pacote de dados não é numérico."));
    return d_->numbers[row * d_->numericCount + static_cast<std::size_t>(column)];
}

std::size_t DataPacket::MemoryBytes() const
{
    std::size_t n = sizeof(Impl) + d_->text.size() + d_->ends.capacity() * sizeof(std::uint32_t) +
                    d_->nullBits.capacity() * sizeof(std::uint64_t) + d_->numbers.capacity() * sizeof(double) +
                    d_->numericColumn.capacity() * sizeof(int);
    for (const FieldDef& f : d_->fields) n += sizeof(FieldDef) + f.name.capacity();
    return n;
}

}  // namespace pf
