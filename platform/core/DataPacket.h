#pragma once
#include "core/Api.h"
#include "core/Exceptions.h"
#include "core/Variant.h"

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
    // A packet written in pieces, to be sent while its rows are still being read: the field
    // definitions (Fields), then the values in pieces of whole rows (TakePiece). Each piece
    // begins with headroom bytes left for whoever sends it to put a header in.
    static PacketWriter InPieces(std::vector<FieldDef> fields, std::size_t headroom);
    PacketWriter(PacketWriter&&) noexcept;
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
    // The encoded packet. Throws when the last row is incomplete. A packet in pieces may still
    // be finished whole while no piece has been taken.
    std::string Finish();

    // A packet in pieces: the field definitions, a MessagePack array of [name, type, size].
    const std::string& Fields() const;
    // The bytes of the piece under way, its headroom included.
    std::size_t PieceBytes() const;
    // The piece under way: headroom, then a MessagePack array of the values of the rows added
    // since the last piece. Throws when its last row is incomplete.
    std::string TakePiece();

private:
    std::string finishFromPiece();
    struct Impl;
    std::unique_ptr<Impl> d_;
};

// A decoded packet. Decoding checks everything: the shape, each value's type against its
// field, each text's length against its field's size, and that every text can be held in
// Windows-1252 exactly (a field whose name begins with "NM", a name, takes '?' instead).
// A decoded packet never changes: copies share its values.
class PF_API DataPacket {
public:
    DataPacket();
    ~DataPacket();
    DataPacket(const DataPacket&);
    DataPacket& operator=(const DataPacket&);
    DataPacket(DataPacket&&) noexcept;
    DataPacket& operator=(DataPacket&&) noexcept;

    static DataPacket Decode(std::string_view bytes);  // throws pf::Exception with a clear message
    // The packet a reply's blob holds: the one decoded as it arrived in pieces, else decoded
    // from its bytes now.
    static DataPacket Of(const Blob& blob);

    const std::vector<FieldDef>& Fields() const;
    int FieldIndex(std::string_view name) const;  // -1 when absent
    std::size_t RowCount() const;
    bool IsNull(std::size_t row, std::size_t field) const;
    std::string_view Text(std::size_t row, std::size_t field) const;  // Windows-1252; numbers as text
    double Number(std::size_t row, std::size_t field) const;          // Integer, Float, Date
    std::size_t MemoryBytes() const;

private:
    friend class PacketReceiver;
    struct Impl;
    explicit DataPacket(std::shared_ptr<const Impl> decoded);
    std::shared_ptr<const Impl> d_;
};

// A data packet that arrives in pieces: its field definitions first, then the values of whole
// rows in any number of pieces, each decoded as it comes, then the number of rows, which must
// be the rows received. Each piece is checked as the values of a whole packet are; once one
// is refused, the receiver refuses everything after it.
class PF_API PacketReceiver {
public:
    PacketReceiver();
    ~PacketReceiver();
    void Start(std::string_view fields);    // a MessagePack array of [name, type, size]
    void Add(std::string_view values);      // a MessagePack array of the values of whole rows
    DataPacket Finish(std::uint64_t rows);  // all of the above throw pf::Exception

private:
    struct Impl;
    std::unique_ptr<Impl> d_;
};

// A packet decoded on arrival, carried in a reply's blob in place of its bytes.
class PF_API ReceivedPacket : public BlobContent {
public:
    explicit ReceivedPacket(DataPacket packet);
    ~ReceivedPacket() override;
    DataPacket packet;
};

}  // namespace pf
