/*
 * Checks that a data packet sent in pieces arrives equal to the same packet sent whole. Rows go
 * through PacketWriter, whose pieces feed either a PacketReceiver directly or, wrapped as frames,
 * a ReplyAssembler that returns a reply once the end frame comes. The order on both paths is
 * start, pieces, end with the row count, and the tests also break that order, the counts and the
 * size limit to see each refusal. The helpers build the same numbered rows for both sides, so
 * results can be compared cell by cell.
 */
#include "MsgBytes.h"

#include "core/Cp1252.h"
#include "core/DataPacket.h"
#include "core/Wire.h"

#include <gtest/gtest.h>

#include <optional>

using namespace pf;
using codec_test::MsgBytes;

namespace {

// Later tests depend on these sizes and positions: the first text holds six characters, so
// "100000" fits and "1234567" is refused, and a row is four cells, so an array of three ends
// inside a row. Column 1 is read as text and column 2 as a number.
const std::vector<FieldDef> kFields = {
    {"CDCLIENTE", FieldType::String, 6},
    {"NMCLIENTE", FieldType::String, 12},
    {"QTITENS", FieldType::Integer, 0},
    {"DTCADASTRO", FieldType::Date, 0},
};

// Row r of the test data: a text that is not ASCII, a name with a character Windows-1252
// lacks (it becomes '?'), and nulls now and then.
void addRow(PacketWriter& w, int r)
{
    // Cells must be added in the order of kFields. The code stays at six digits, the full size of
    // its field, for the row numbers used here.
    w.AddText(std::to_string(100000 + r));
    // Null names fall on rows 3, 8, 13 and so on, so rows 1 and 2 have texts that the tests can
    // name outright.
    if (r % 5 == 3) w.AddNull();
    else w.AddText(r % 2 ? "Ação " + std::to_string(r) : "Li \xe4\xb8\xad " + std::to_string(r));
    // Starts below zero: rows 0 to 3 give -20, -13, -6 and 1, so both signs are covered.
    w.AddInt(r * 7 - 20);
    // Null dates fall on rows 1, 5, 9, 13, a different rhythm from the names; row 13 is the first
    // with both cells null.
    if (r % 4 == 1) w.AddNull();
    else w.AddDate(45000 + r);
}

// Every cell as the dataset shows it, null apart.
std::vector<std::optional<std::string>> cells(const DataPacket& p)
{
    // Cells are listed row after row, so cell (r, f) is at r * 4 + f with kFields. A null becomes
    // nullopt and an empty text stays "", which keeps the two from comparing equal.
    std::vector<std::optional<std::string>> all;
    for (std::size_t r = 0; r < p.RowCount(); ++r)
        for (std::size_t f = 0; f < p.Fields().size(); ++f)
            all.push_back(p.IsNull(r, f) ? std::nullopt : std::optional(std::string(p.Text(r, f))));
    return all;
}

DataPacket whole(int rows)
{
    // The reference path: one writer, one Finish and one Decode, with no pieces involved.
    PacketWriter w(kFields);
    for (int r = 0; r < rows; ++r) addRow(w, r);
    return DataPacket::Decode(w.Finish());
}

// The pieces of a packet of rows rows, rowsPerPiece at a time, without their headroom.
struct Pieces {
    std::string fields;
    std::vector<std::string> values;
};
Pieces inPieces(int rows, int rowsPerPiece)
{
    PacketWriter w = PacketWriter::InPieces(kFields, wire::kPieceHeadroom);
    // The field description is taken before the first row, as a sender must have it ready for the
    // start frame.
    Pieces p{w.Fields(), {}};
    for (int r = 0; r < rows; ++r) {
        addRow(w, r);
        // TakePiece returns the piece with kPieceHeadroom bytes in front, which are cut off here
        // because the receiver expects the values alone. With 13 rows by 7, this line runs once,
        // after row 6.
        if ((r + 1) % rowsPerPiece == 0) p.values.push_back(w.TakePiece().substr(wire::kPieceHeadroom));
    }
    // Takes the rows left over: 13 rows by 7 leave a last piece of 6. When the division is exact,
    // or there are no rows, nothing is left and no further piece is asked for.
    if (rows % rowsPerPiece != 0) p.values.push_back(w.TakePiece().substr(wire::kPieceHeadroom));
    return p;
}

TEST(PacketPieces, ReceivedPieceByPieceEqualsTheWholePacket)
{
    // Covers no piece at all, one row per piece, uneven endings, one piece holding the full
    // packet, and 200 rows by 64, which gives pieces of 64, 64, 64 and 8.
    const struct {
        int rows;
        int rowsPerPiece;
    } cases[] = {{0, 1}, {1, 1}, {13, 1}, {13, 2}, {13, 7}, {13, 13}, {200, 64}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.rows) + " rows, " + std::to_string(c.rowsPerPiece) + " per piece");
        const Pieces pieces = inPieces(c.rows, c.rowsPerPiece);
        PacketReceiver receiver;
        receiver.Start(pieces.fields);
        for (const std::string& v : pieces.values) receiver.Add(v);
        // Finish is told the row count by the sender, so it can compare that with the rows it has
        // added up.
        const DataPacket received = receiver.Finish(static_cast<std::uint64_t>(c.rows));
        const DataPacket expected = whole(c.rows);
        // These two counts are asserted, not just expected, because the loop below indexes the
        // received fields by the expected count.
        ASSERT_EQ(received.RowCount(), expected.RowCount());
        ASSERT_EQ(received.Fields().size(), expected.Fields().size());
        for (std::size_t f = 0; f < expected.Fields().size(); ++f) EXPECT_EQ(received.Fields()[f].name, expected.Fields()[f].name);
        EXPECT_EQ(cells(received), cells(expected));
        // Fixed texts back up the comparison: a conversion error common to both paths would leave
        // received and expected equal. Rows 1 and 2 must exist, hence more than two rows.
        if (c.rows > 2) {
            EXPECT_EQ(received.Text(1, 1), cp("Ação 1"));
            EXPECT_EQ(received.Text(2, 1), "Li ? 2");
        }
        // With no rows, the subtraction would wrap round to a huge index. For 13 rows the last one
        // is 12, whose number is 12 * 7 - 20 = 64.
        if (c.rows > 0) {
            const std::size_t last = static_cast<std::size_t>(c.rows) - 1;
            EXPECT_EQ(received.Number(last, 2), expected.Number(last, 2));
        }
    }
}

TEST(PacketPieces, AWriterInPiecesFinishesWholeWhileNoPieceHasGone)
{
    for (int rows : {0, 1, 9}) {
        SCOPED_TRACE(rows);
        PacketWriter byPieces = PacketWriter::InPieces(kFields, wire::kPieceHeadroom);
        PacketWriter plain(kFields);
        for (int r = 0; r < rows; ++r) {
            addRow(byPieces, r);
            addRow(plain, r);
        }
        // Compares the encoded bytes themselves, so until a piece is taken the headroom must leave
        // no trace in the finished packet. Hex makes a difference readable in the failure text.
        EXPECT_EQ(codec_test::hex(byPieces.Finish()), codec_test::hex(plain.Finish()));
    }
    PacketWriter started = PacketWriter::InPieces(kFields, wire::kPieceHeadroom);
    addRow(started, 0);
    // Taking the piece is what matters here, not its content: from now on the writer no longer
    // holds the full packet.
    started.TakePiece();
    EXPECT_THROW(started.Finish(), Exception);  // part of it has gone already
    addRow(started, 1);
    // Row 1 is complete, and this lone text opens row 2 with one of its four cells, so the piece
    // would end inside a row.
    started.AddText("x");
    EXPECT_THROW(started.TakePiece(), Exception);  // a piece holds whole rows
}

TEST(PacketPieces, WhatDoesNotFitThePiecesBeforeItIsRefused)
{
    const Pieces good = inPieces(6, 3);  // two pieces of three rows
    // A piece is one array of cells without row marks. Three cells cannot make rows of four,
    // although the array itself is well formed.
    const std::string halfRow = MsgBytes().array(3).str("100000").nil().i(1).bytes();
    // A full row in shape, with seven characters for a field of six. It comes after a piece of
    // three rows, so the error must say row 4 and not row 1 of its piece.
    const std::string tooLong = MsgBytes().array(4).str("1234567").nil().i(1).nil().bytes();
    const struct {
        const char* name;
        std::vector<std::string> pieces;  // after the start
        std::uint64_t rows;
        bool start;
        const char* says;
    } cases[] = {
        {"rows before the fields", {good.values[0]}, 3, false, "antes dos seus campos"},
        {"a piece that ends inside a row", {good.values[0], halfRow}, 3, true, "linhas inteiras"},
        {"fewer rows than announced", good.values, 7, true, "anunciadas 7 linhas, recebidas 6"},
        {"more rows than announced", good.values, 5, true, "anunciadas 5 linhas, recebidas 6"},
        {"a text over its size names its row in the whole packet", {good.values[0], tooLong}, 4, true, "linha 4"},
        {"bytes after a piece's values", {good.values[0] + "\xc0"}, 3, true, "Pacote de dados inválido"},
        {"the end without a start", {}, 0, false, "não começou"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh receiver per case, since a refusal stays with the receiver it happened in.
        PacketReceiver receiver;
        try {
            if (c.start) receiver.Start(good.fields);
            for (const std::string& v : c.pieces) receiver.Add(v);
            // The error may come from Start, Add or Finish; the case is told apart by the text it
            // must contain. The failure after this line is reached when none of them throws.
            receiver.Finish(c.rows);
            ADD_FAILURE() << "accepted";
        } catch (const Exception& e) {
            EXPECT_NE(std::string(e.what()).find(cp(c.says)), std::string::npos) << e.what();
        }
    }

    // Once a piece is refused, nothing after it is taken, however good.
    PacketReceiver receiver;
    receiver.Start(good.fields);
    EXPECT_THROW(receiver.Add(halfRow), Exception);
    EXPECT_THROW(receiver.Add(good.values[0]), Exception);
    EXPECT_THROW(receiver.Finish(0), Exception);
    PacketReceiver twice;
    twice.Start(good.fields);
    // A receiver takes one start: the second is refused although its fields are the same and no
    // piece has come between.
    EXPECT_THROW(twice.Start(good.fields), Exception);
}

// The frames of a reply whose packet of rows rows goes in pieces of rowsPerPiece, its payloads
// as a receiver takes them, the end last.
std::vector<std::string> replyPayloads(int rows, int rowsPerPiece, std::vector<Variant> byRef = {},
                                       std::vector<Variant> afterPacket = {})
{
    const Pieces pieces = inPieces(rows, rowsPerPiece);
    // The first four bytes of a frame are its length, which a receiver has already removed by the
    // time it hands the payload on.
    std::vector<std::string> payloads{wire::PacketStartFrame(pieces.fields).substr(4)};
    for (const std::string& v : pieces.values)
        payloads.push_back(wire::PacketPieceFrame(std::string(wire::kPieceHeadroom, '\0') + v).substr(4));
    wire::Response end;
    // The row count is what makes this response the end of a packet sent in pieces. EncodeResponse
    // gives a payload without the length, so nothing is cut from it below.
    end.packetRows = static_cast<std::uint32_t>(rows);
    end.byRef = std::move(byRef);
    end.afterPacket = std::move(afterPacket);
    payloads.push_back(wire::EncodeResponse(end));
    return payloads;
}

TEST(ReplyAssembly, PiecesBecomeOneAcceptedReplyHoldingTheDecodedPacket)
{
    wire::ReplyAssembler assembler;
    const std::vector<std::string> payloads = replyPayloads(10, 3, {Variant(cp("ação"))});
    // The start, pieces of 3, 3, 3 and 1 rows, and the end.
    ASSERT_EQ(payloads.size(), 1u + 4u + 1u);
    for (std::size_t i = 0; i + 1 < payloads.size(); ++i) EXPECT_FALSE(assembler.Take(payloads[i])) << i;
    const std::optional<wire::Response> reply = assembler.Take(payloads.back());
    ASSERT_TRUE(reply);
    EXPECT_TRUE(reply->ok);
    // The count belongs to the transport alone: the assembled reply must look like one that came
    // whole, with [true, packet] as its result.
    EXPECT_FALSE(reply->packetRows);
    ASSERT_EQ(reply->byRef, std::vector<Variant>{Variant(cp("ação"))});
    const auto& pair = reply->result.asArray();
    ASSERT_EQ(pair.size(), 2u);
    EXPECT_TRUE(pair[0].asBool());
    EXPECT_EQ(cells(DataPacket::Of(pair[1].asBytes())), cells(whole(10)));

    // The same assembler then takes a whole reply as it is.
    wire::Response plain;
    plain.result = Variant(std::int64_t{5});
    EXPECT_EQ(assembler.Take(wire::EncodeResponse(plain))->result, plain.result);
}

// The report's names follow its rows: the end carries them, and the reply is put together as
// [true, rows, names] in that order. An end without them keeps the form every client of pieces reads.
TEST(ReplyAssembly, TheValuesAfterThePacketFollowItInTheReply)
{
    // The length is given because the bytes contain zeros, at the first of which a plain literal
    // would be cut.
    const Variant names(Blob{std::string("\x94\x01\x90\xce\x00\x00\x00\x00\xdd\x00\x00\x00\x00", 13)});
    wire::ReplyAssembler assembler;
    std::optional<wire::Response> reply;
    const std::vector<std::string> payloads = replyPayloads(7, 3, {}, {names, Variant(std::int64_t{9})});
    EXPECT_EQ(static_cast<unsigned char>(payloads.back()[0]), 0x94u);  // [4, rows, byRef, after]
    // Keeps the last answer: the earlier payloads return nothing, and the end returns the reply.
    for (const std::string& payload : payloads) reply = assembler.Take(payload);
    ASSERT_TRUE(reply);
    // The values have moved into the result behind the packet, in the order they were sent, so the
    // list they travelled in must be empty.
    EXPECT_TRUE(reply->afterPacket.empty());
    const auto& items = reply->result.asArray();
    ASSERT_EQ(items.size(), 4u);
    EXPECT_TRUE(items[0].asBool());
    EXPECT_EQ(cells(DataPacket::Of(items[1].asBytes())), cells(whole(7)));
    EXPECT_EQ(items[2], names);
    EXPECT_EQ(items[3], Variant(std::int64_t{9}));
    EXPECT_EQ(static_cast<unsigned char>(replyPayloads(7, 3).back()[0]), 0x93u);
}

TEST(ReplyAssembly, ARefusalEndsThePiecesEarlyAndIsTheReply)
{
    wire::ReplyAssembler assembler;
    const std::vector<std::string> payloads = replyPayloads(10, 3);
    EXPECT_FALSE(assembler.Take(payloads[0]));
    EXPECT_FALSE(assembler.Take(payloads[1]));
    wire::Response refused;
    // The refusal is an ordinary successful response whose result is [false, message]. Coming
    // where a piece or the end was due, it replaces the reply in progress and is returned
    // unchanged.
    refused.result = Variant(std::vector<Variant>{Variant(false), Variant(cp("Falha ao ler os clientes."))});
    EXPECT_EQ(assembler.Take(wire::EncodeResponse(refused))->result, refused.result);
    // Nothing of the dropped pieces is left over for the next reply.
    for (std::size_t i = 0; i + 1 < payloads.size(); ++i) EXPECT_FALSE(assembler.Take(payloads[i]));
    // Ten rows, not thirteen: the three rows of the piece taken before the refusal must be gone.
    EXPECT_EQ(DataPacket::Of(assembler.Take(payloads.back())->result.asArray()[1].asBytes()).RowCount(), 10u);
}

TEST(ReplyAssembly, PiecesOutOfPlaceOrOverTheLimitAreRefused)
{
    const std::vector<std::string> p = replyPayloads(4, 2);  // start, two pieces, end
    // The sum of the start and both pieces, without the end. With a limit one byte lower, the
    // second piece is the payload that goes over.
    const std::size_t all = p[0].size() + p[1].size() + p[2].size();
    // In the hand-built payloads, the first number is the tag: 2 opens a packet and 4 ends it. The
    // end has three elements, or four when values follow the packet, and that fourth must be a
    // list that is not empty.
    const struct {
        const char* name;
        std::vector<std::string> payloads;
        std::uint32_t limit;
        const char* says;
    } cases[] = {
        {"a piece without its start", {p[1]}, wire::kDefaultMaxFrame, "sem o seu começo"},
        {"the end without its start", {p[3]}, wire::kDefaultMaxFrame, "sem o seu começo"},
        {"a start twice", {p[0], p[0]}, wire::kDefaultMaxFrame, "duas vezes"},
        {"a start of three elements", {MsgBytes().array(3).i(2).array(0).nil().bytes()}, wire::kDefaultMaxFrame, "3 elementos"},
        {"an end with a negative count", {p[0], MsgBytes().array(3).i(4).i(-1).array(0).bytes()}, wire::kDefaultMaxFrame,
         "número de linhas"},
        {"an end with an empty list after the packet", {p[0], MsgBytes().array(4).i(4).i(0).array(0).array(0).bytes()},
         wire::kDefaultMaxFrame, "lista vazia"},
        {"an end whose values after the packet are no list",
         {p[0], MsgBytes().array(4).i(4).i(0).array(0).i(1).bytes()}, wire::kDefaultMaxFrame, "esperado"},
        {"an end of five elements", {p[0], MsgBytes().array(5).i(4).i(0).array(0).array(1).nil().nil().bytes()},
         wire::kDefaultMaxFrame, "5 elementos"},
        {"pieces over the limit together", {p[0], p[1], p[2]}, static_cast<std::uint32_t>(all - 1), "acima do limite"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        wire::ReplyAssembler assembler(c.limit);
        try {
            for (const std::string& payload : c.payloads) assembler.Take(payload);
            ADD_FAILURE() << "accepted";
        } catch (const wire::WireError& e) {
            EXPECT_NE(std::string(e.what()).find(cp(c.says)), std::string::npos) << e.what();
        }
    }
    wire::ReplyAssembler exact(static_cast<std::uint32_t>(all));
    // The end is taken too although the limit is already used up, so its bytes do not count
    // towards the sum.
    for (const std::string& payload : p) exact.Take(payload);  // at the limit: taken
}

TEST(ReplyAssembly, APacketDecodedOnArrivalIsNeverSentOnWithoutItsBytes)
{
    wire::ReplyAssembler assembler;
    std::optional<wire::Response> reply;
    for (const std::string& payload : replyPayloads(2, 1)) reply = assembler.Take(payload);
    ASSERT_TRUE(reply);
    // The assembled reply holds the decoded packet and not its encoded bytes, so encoding it again
    // must fail with an error and not send an incomplete value.
    EXPECT_THROW(wire::EncodeResponse(*reply), wire::WireError);
}

}  // namespace
