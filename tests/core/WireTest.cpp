/*
 * Tests the wire format on two levels: messages, which are MessagePack arrays opening with a
 * numeric tag, and frames, which put a four-byte length before each payload. Values go through an
 * encode and decode trip, and separate tests fix the exact bytes, so that a matching change on
 * both sides cannot pass unseen. Hand-built payloads then break the rules one by one and must end
 * in a WireError. The frame tests feed FrameReader in pieces of many sizes, by copying in or by
 * writing into its own room.
 */
#include "MsgBytes.h"

#include "core/Cp1252.h"
#include "core/Wire.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <span>

using namespace pf;
using namespace pf::wire;
using codec_test::hex;
using codec_test::MsgBytes;

namespace {

Variant echoThroughResponse(const Variant& v)
{
    Response r;
    r.result = v;
    // The value travels twice, as result and as by-reference argument. The argument is checked by
    // count alone, and the result goes back to the caller for comparison.
    r.byRef = {v};
    Response back = DecodeResponse(EncodeResponse(r));
    EXPECT_EQ(back.byRef.size(), 1u);
    return back.result;
}

TEST(WireVariant, EveryKindSurvivesTheTrip)
{
    // The integers sit around the limits of the short forms: 127 is the largest positive and -32
    // the smallest negative that fit in one byte, so -33 needs a longer one. The blob gives its
    // length because it starts with a zero byte.
    const std::vector<Variant> values = {
        Variant(),
        Variant::Null(),
        Variant(true),
        Variant(false),
        Variant(0),
        Variant(-1),
        Variant(127),
        Variant(-33),
        Variant(std::int64_t{1} << 40),
        Variant(INT64_MIN),
        Variant(INT64_MAX),
        Variant(1.5),
        Variant(-0.25),
        Variant(DateTime{45000.75}),
        Variant(std::string()),
        Variant(cp("Devolução €‰ ÿ")),
        Variant(Blob{std::string("\0\x01\xff", 3)}),
        Variant(std::vector<Variant>{}),
        Variant(std::vector<Variant>{Variant(1), Variant(cp("não")), Variant(std::vector<Variant>{Variant::Null()})}),
    };
    for (const Variant& v : values) {
        SCOPED_TRACE(KindName(v.kind()));
        // Equality has to hold for kind as well as content: an unassigned variant must not come
        // back as null, nor a date as a plain number.
        EXPECT_EQ(echoThroughResponse(v), v);
    }
}

TEST(WireVariant, BytesOnTheWireAreTheDocumentedOnes)
{
    // A peer written from WIRE.md alone must produce and read exactly these.
    const struct {
        // Where MessagePack has no type of its own, extensions are used: type 1 without data for
        // null, type 2 with the eight bytes of the days for a date. -200 goes as ff 38, which is
        // 65536 - 200 = 65336, and 2.0 stays a float 64 and does not shrink to an integer.
        Variant value;
        const char* bytes;
    } cases[] = {
        {Variant(), "c0"},
        {Variant::Null(), "c7 00 01"},
        {Variant(true), "c3"},
        {Variant(5), "05"},
        {Variant(-200), "d1 ff 38"},
        {Variant(2.0), "cb 40 00 00 00 00 00 00 00"},
        {Variant(DateTime{2.0}), "d7 02 40 00 00 00 00 00 00 00"},
        {Variant(cp("é")), "a2 c3 a9"},
        {Variant(Blob{"A"}), "c4 01 41"},
        {Variant(std::vector<Variant>{Variant(1)}), "91 01"},
    };
    for (const auto& c : cases) {
        Response r;
        r.result = c.value;
        // [0, value, []]
        EXPECT_EQ(hex(EncodeResponse(r)), std::string("93 00 ") + c.bytes + " 90");
    }
    // An open request is [0, name, version], and a call is [1, method, arguments].
    EXPECT_EQ(hex(EncodeRequest(OpenRequest{"A.b", 1, {}})), "93 00 a3 41 2e 62 01");
    EXPECT_EQ(hex(EncodeRequest(CallRequest{"m", {Variant(7)}})), "93 01 a1 6d 91 07");
    Response refused;
    refused.ok = false;
    refused.errorMessage = "x";
    // A failure has two elements, [1, message], against the three of a success.
    EXPECT_EQ(hex(EncodeResponse(refused)), "92 01 a1 78");
}

TEST(WireMessages, RequestsRoundTrip)
{
    const Request open = OpenRequest{cp("DGX51200.rdmDevolucao"), kProtocolVersion, {}};
    const auto openBack = std::get<OpenRequest>(DecodeRequest(EncodeRequest(open)));
    EXPECT_EQ(openBack.serverName, "DGX51200.rdmDevolucao");
    EXPECT_EQ(openBack.version, kProtocolVersion);

    // Mixed kinds show that "0001" stays a text and keeps its zeros, and that the arguments keep
    // their order.
    const Request call = CallRequest{"GetDepPesq", {Variant("0001"), Variant(3)}};
    const auto callBack = std::get<CallRequest>(DecodeRequest(EncodeRequest(call)));
    EXPECT_EQ(callBack.method, "GetDepPesq");
    EXPECT_EQ(callBack.args, (std::vector<Variant>{Variant("0001"), Variant(3)}));
}

TEST(WireMessages, FailureCarriesTheServerMessage)
{
    Response r;
    r.ok = false;
    r.errorMessage = cp("Método 'x' inexistente.");
    const Response back = DecodeResponse(EncodeResponse(r));
    EXPECT_FALSE(back.ok);
    EXPECT_EQ(back.errorMessage, r.errorMessage);
}

TEST(WireMessages, AServerMessageWithForeignCharactersIsStillShown)
{
    // Leniency is for error messages alone: the same three bytes in a result value make the
    // response malformed, as the case "not Windows-1252" below shows.
    const std::string payload = MsgBytes().array(2).i(1).str("falha \xe4\xb8\xad").bytes();
    EXPECT_EQ(DecodeResponse(payload).errorMessage, "falha ?");
}

TEST(WireMessages, TextWithoutAWindows1252CharacterIsNotSent)
{
    // Windows-1252 assigns no character to the bytes 0x81 and 0x8d, so there is nothing to send
    // for them. Names are checked as well as argument values.
    EXPECT_THROW(EncodeRequest(CallRequest{"m", {Variant(std::string("a\x81"))}}), WireError);
    EXPECT_THROW(EncodeRequest(OpenRequest{std::string("\x8d"), 1, {}}), WireError);
}

struct Malformed {
    const char* name;
    std::string payload;
};

TEST(WireMessages, MalformedResponsesAreRefused)
{
    // The payload that the truncated and trailing cases are made from. Its accented text takes two
    // bytes for some characters, so some of the cuts fall inside a character.
    const std::string good = EncodeResponse(Response{true, "", Variant(cp("ação")), {Variant(1)}, {}, {}});
    // Tags are 0 for success and 1 for failure, and the number of elements must fit the tag. A
    // value also has to be of a kind the variant knows: maps, other extensions and integers over
    // INT64_MAX are valid MessagePack and still refused. The count dd ff ff ff ff announces
    // 4294967295 items with none behind it.
    std::vector<Malformed> cases = {
        {"empty", ""},
        {"not an array", MsgBytes().i(0).bytes()},
        {"empty array", MsgBytes().array(0).bytes()},
        {"unknown tag", MsgBytes().array(3).i(7).nil().array(0).bytes()},
        {"tag of another type", MsgBytes().array(3).str("ok").nil().array(0).bytes()},
        {"ok with two elements", MsgBytes().array(2).i(0).nil().bytes()},
        {"error with three elements", MsgBytes().array(3).i(1).str("x").nil().bytes()},
        {"byRef not an array", MsgBytes().array(3).i(0).nil().i(1).bytes()},
        {"trailing bytes", good + "\xc0"},
        {"bad UTF-8", MsgBytes().array(3).i(0).str("a\xc3").array(0).bytes()},
        {"overlong UTF-8", MsgBytes().array(3).i(0).str("\xc0\xaf").array(0).bytes()},
        {"surrogate", MsgBytes().array(3).i(0).str("\xed\xa0\x80").array(0).bytes()},
        {"not Windows-1252", MsgBytes().array(3).i(0).str("\xe4\xb8\xad").array(0).bytes()},
        {"map value", MsgBytes().array(3).i(0).map(0).array(0).bytes()},
        {"unknown extension", MsgBytes().array(3).i(0).ext(9, "").array(0).bytes()},
        {"date of 4 bytes", MsgBytes().array(3).i(0).ext(2, "abcd").array(0).bytes()},
        {"integer over 64 bits signed", MsgBytes().array(3).i(0).u64(UINT64_MAX).array(0).bytes()},
        {"reserved byte", MsgBytes().array(3).i(0).raw("\xc1").array(0).bytes()},
        {"array count beyond the data", MsgBytes().array(3).i(0).raw("\xdd\xff\xff\xff\xff").bytes()},
        {"string length beyond the data", MsgBytes().array(3).i(0).raw("\xdb\x00\x10\x00\x00" "abc").bytes()},
    };
    std::string deep = MsgBytes().array(3).i(0).bytes();
    // Each 91 opens an array of one element, so this is 100 levels deep. The nil and the empty
    // list added next complete the message, which leaves the depth as its sole fault.
    for (int i = 0; i < 100; ++i) deep += "\x91";
    deep += std::string("\xc0\x90");
    cases.push_back({"nesting too deep", deep});
    // Cuts the 11-byte message at lengths 0 to 10. No shorter beginning may pass for a complete
    // message.
    for (std::size_t cut = 0; cut < good.size(); ++cut)
        cases.push_back({"truncated", good.substr(0, cut)});

    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.name) + ": " + hex(c.payload));
        try {
            DecodeResponse(c.payload);
            ADD_FAILURE() << "accepted";
        } catch (const WireError& e) {
            // "inv" is plain ASCII, so the search does not depend on how the accented letters of
            // the message are encoded.
            EXPECT_NE(std::string(e.what()).find("inv"), std::string::npos) << e.what();
        }
    }
}

TEST(WireMessages, MalformedRequestsAreRefused)
{
    // Requests have tags of their own, 0 to open and 1 to call, so 2 is unknown here. The types
    // are strict: the text "1" does not stand in for the version number 1.
    const std::vector<Malformed> cases = {
        {"open without version", MsgBytes().array(2).i(0).str("A").bytes()},
        {"open with text version", MsgBytes().array(3).i(0).str("A").str("1").bytes()},
        {"call with args not an array", MsgBytes().array(3).i(1).str("m").i(1).bytes()},
        {"method not a text", MsgBytes().array(3).i(1).i(5).array(0).bytes()},
        {"unknown tag", MsgBytes().array(3).i(2).str("m").array(0).bytes()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_THROW(DecodeRequest(c.payload), WireError);
    }
}

TEST(WireFrames, ReaderCutsAStreamFedByteByByte)
{
    // An empty payload is a frame of its prefix alone and must still come out. 70000 exceeds
    // 65535, so its prefix, 00 01 11 70, uses more than the two low bytes.
    const std::string stream = Frame("abc") + Frame("") + Frame(std::string(70000, 'x'));
    FrameReader reader;
    std::vector<std::string> got;
    for (char c : stream) {
        // Next is asked after every byte, so it must return nothing while the prefix or the
        // payload is incomplete, and must lose none of what it holds.
        reader.Feed(&c, 1);
        while (auto p = reader.Next()) got.push_back(*p);
    }
    ASSERT_EQ(got.size(), 3u);
    EXPECT_EQ(got[0], "abc");
    EXPECT_EQ(got[1], "");
    EXPECT_EQ(got[2].size(), 70000u);
    EXPECT_EQ(reader.Buffered(), 0u);
}

TEST(WireFrames, SeveralFramesInOneFeed)
{
    const std::string stream = Frame("one") + Frame("two") + Frame("thr");
    FrameReader reader;
    // Feeds 20 of the 21 bytes: two frames are complete, and the third waits for its last byte.
    reader.Feed(stream.data(), stream.size() - 1);
    EXPECT_EQ(reader.Next(), "one");
    EXPECT_EQ(reader.Next(), "two");
    EXPECT_EQ(reader.Next(), std::nullopt);
    reader.Feed(stream.data() + stream.size() - 1, 1);
    EXPECT_EQ(reader.Next(), "thr");
}

// Received in place, the way a link does: whatever the receives bring each time (up to the room
// offered), frames of every size come out whole, a large one across many receives.
TEST(WireFrames, FramesReceivedInPlaceComeOutWhole)
{
    std::string big(600000, '\0');
    // The values repeat every 256 bytes, so a block that is lost, doubled or shifted by a few
    // bytes shows up in the comparison, which a run of equal characters would hide.
    for (std::size_t i = 0; i < big.size(); ++i) big[i] = static_cast<char>(i * 7);
    const std::vector<std::string> sent = {"abc", "", big, "de", std::string(300000, 'y'), "f"};
    std::string stream;
    for (const std::string& p : sent) stream += Frame(p);
    // From one byte at a time up to 1048576, more than the 900030 bytes of the stream, where the
    // room offered is the real limit.
    for (std::size_t piece : {1u, 3u, 1000u, 65536u, 1u << 20}) {
        FrameReader reader;
        std::vector<std::string> got;
        for (std::size_t at = 0; at < stream.size();) {
            const std::span<char> room = reader.Room();
            // An empty room would make n zero, and the loop would never move on.
            ASSERT_FALSE(room.empty());
            const std::size_t n = std::min({piece, room.size(), stream.size() - at});
            std::memcpy(room.data(), stream.data() + at, n);
            // The reader cannot see what was written into its room, so it has to be told the
            // number of bytes before any frame is asked for.
            reader.Received(n);
            at += n;
            while (auto p = reader.NextView()) got.emplace_back(*p);
        }
        EXPECT_EQ(got, sent) << "pieces of " << piece;
        EXPECT_EQ(reader.Buffered(), 0u);
    }
}

TEST(WireFrames, OversizedPrefixIsRefusedAtOnce)
{
    FrameReader reader(100);
    // One more than the limit of 100. The prefix alone is enough for the refusal, before any byte
    // of the payload has come.
    const std::string prefix("\x00\x00\x00\x65", 4);  // 101
    reader.Feed(prefix.data(), prefix.size());
    EXPECT_THROW(reader.Next(), WireError);
    // Whatever follows is not kept.
    const std::string body(1000, 'x');
    reader.Feed(body.data(), body.size());
    // At most the prefix may remain, and the reader goes on refusing: with the length unusable, it
    // cannot tell where a next frame would begin.
    EXPECT_LE(reader.Buffered(), 4u);
    EXPECT_THROW(reader.Next(), WireError);
}

TEST(WireFrames, FrameOverTheLimitIsRefused)
{
    // The limit counts the payload without its prefix: 100 bytes pass although the frame is 104
    // long.
    EXPECT_NO_THROW(Frame(std::string(100, 'x'), 100));
    EXPECT_THROW(Frame(std::string(101, 'x'), 100), WireError);
    // The prefix is big-endian and does not count itself, so two characters give 00 00 00 02.
    EXPECT_EQ(hex(Frame("ab")), "00 00 00 02 61 62");
}

}  // namespace
