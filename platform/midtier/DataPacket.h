#pragma once
#include "core/Api.h"
#include "core/Exceptions.h"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

// A data packet: field definitions once, then the values row by row. The server writes packets
// with UTF-8 texts; the client decodes them into one buffer of Windows-1252 texts.
namespace pf {

enum class FieldType { String, Integer, Float, Date };

struct FieldDef {
    std::string name;  // ASCII
    FieldType type = FieldType::String;
    int size = 0;  // characters, for String fields
};

class PF_API PacketWriter {
public:
    explicit PacketWriter(std::vector<FieldDef> fields);
    ~PacketWriter();
    // Values go row by row, field by field, each of its field's type (or null).
    // A text longer than its field's size is an error (pf::Exception naming the field).
    void AddText(std::string_view utf8);
    void AddInt(std::int64_t value);
    void AddFloat(double value);
    void AddDate(double days);
    void AddNull();
    // A whole row of a packet whose fields are all texts (a database row read as text): the
    // text of field i is texts[i], or null where bit i of nulls is set. The same checks as
    // AddText, in one call per row; a refused row leaves nothing of itself in the packet.
    // Packets with fields of other types take the row value by value; at most 64 fields.
    void AddTextRow(const std::string_view* texts, std::uint64_t nulls);
    std::size_t RowCount() const;
    // Takes room for a packet of about this many bytes at once, so that a large one is not
    // copied again each time its buffer fills up.
    void Reserve(std::size_t bytes);
    // The encoded packet. Throws when the last row is incomplete.
    std::string Finish();

private:
    struct Impl;
    std::unique_ptr<Impl> d_;
};

// A decoded packet. Decoding checks everything: the shape, each value's type against its
// field, each text's length against its field's size, and that every text can be held in
// Windows-1252 exactly (a field whose name begins with "NM", a name, takes '?' instead).
class PF_API DataPacket {
public:
    DataPacket();
    ~DataPacket();
    DataPacket(DataPacket&&) noexcept;
    DataPacket& operator=(DataPacket&&) noexcept;

    static DataPacket Decode(std::string_view bytes);  // throws pf::Exception with a clear message

    const std::vector<FieldDef>& Fields() const;
    int FieldIndex(std::string_view name) const;  // -1 when absent
    std::size_t RowCount() const;
    bool IsNull(std::size_t row, std::size_t field) const;
    std::string_view Text(std::size_t row, std::size_t field) const;  // Windows-1252; numbers as text
    double Number(std::size_t row, std::size_t field) const;          // Integer, Float, Date
    std::size_t MemoryBytes() const;

private:
    struct Impl;
    std::unique_ptr<Impl> d_;
};

}  // namespace pf
