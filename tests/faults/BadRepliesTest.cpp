// Replies no sound server sends: each is refused with one clear message, the dataset stays as
// it was, the call is not repeated, and the next sound reply loads.
#include "ClientUnderTest.h"
#include "MisbehavingPeer.h"
#include "core/Wire.h"

#include <msgpack.hpp>

#include <cstring>
#include <sstream>

namespace faults {
namespace {

using pf::Variant;

// Encodes and frames a reply with the client's own wire code, so a case built on it is sound at
// that level and wrong only in what it carries.
std::string Reply(const Variant& result, std::vector<Variant> byRef = {})
{
    pf::wire::Response r;
    r.result = result;
    r.byRef = std::move(byRef);
    return pf::wire::Frame(pf::wire::EncodeResponse(r));
}

// The shape of a successful call: true followed by the packet as a blob. A refusal is false
// followed by its reason.
Variant Accepted(std::string packet)
{
    return Variant(std::vector<Variant>{Variant(true), Variant(pf::Blob{std::move(packet)})});
}

// A data packet written by hand, so that it can break the rules a writer keeps.
struct PacketField {
    const char* name;
    int type;
    int size;
};
// Writes an array of four: the layout version 1, the fields as name, type and size, the row count,
// and the values. The callback packs the values with their own array header, and nothing compares
// them with rows or fields, so a case can make them disagree.
std::string HandPacket(const std::vector<PacketField>& fields, std::uint32_t rows,
                       const std::function<void(msgpack::packer<std::stringstream>&)>& values)
{
    std::stringstream out;
    msgpack::packer<std::stringstream> p(out);
    p.pack_array(4);
    p.pack(1);
    p.pack_array(static_cast<std::uint32_t>(fields.size()));
    for (const auto& f : fields) {
        p.pack_array(3);
        p.pack(std::string(f.name));
        p.pack(f.type);
        p.pack(f.size);
    }
    p.pack(rows);
    values(p);
    return out.str();
}

// One branch in one row. The sizes are only declared, never applied to the texts, so "00001" can
// be sent in a field of size 4.
std::string BranchPacket(const std::string& code, const std::string& name, int codeSize = 4, int nameSize = 30)
{
    return HandPacket({{"CDFILIAL", 0, codeSize}, {"NMFILIAL", 0, nameSize}}, 1, [&](auto& p) {
        p.pack_array(2);
        p.pack(code);
        p.pack(name);
    });
}

// Keeps the first half of the bytes, so the frame announces more than ever arrives.
std::string Cut(const std::string& frame) { return frame.substr(0, frame.size() / 2); }

struct BadReply {
    const char* what;
    std::string bytes;
    // The peer closes the connection after sending, so that a client waiting for the rest of a
    // short frame sees it end.
    bool closeAfter;
    // Text the refusal must contain: the peer's address, a dataset or field name, or part of the
    // wording.
    std::string mentions;  // UTF-8
};

class BadReplies : public ClientUnderTest {
protected:
    void SetUp() override
    {
        ClientUnderTest::SetUp();
        // Has to be set before the first Load, so that the client calls this peer.
        port = peer_.Port();
    }
    MisbehavingPeer peer_;
    DataSet branch{"cdsVd_Filial", kBranchFields};
};

TEST_F(BadReplies, EachIsRefusedWithAClearMessageAndTheDatasetStaysAsItWas)
{
    const std::string good = Reply(Accepted(BranchPacket("0001", "Matriz")));
    // Replies broken at the level of frames and responses must be reported with the address they
    // came from; packets that arrive whole but do not fit must name the dataset or the field.
    const std::string where = "127.0.0.1:" + std::to_string(peer_.Port());
    // The byte 0xc1 is never used in MessagePack, so it can start no value. In the layout version
    // case, byte 0 of the packet is the array header and byte 1 the version, which is why
    // replace(1, 1, ...) changes the version alone.
    const BadReply cases[] = {
        {"bytes that are no value", pf::wire::Frame("\xc1\xc1\xc1"), false, where},
        {"a response of an unknown kind", pf::wire::Frame("\x92\x07\xc0"), false, where},
        {"a frame cut short, then the connection closed", Cut(good), true, where},
        {"a length prefix over the limit", std::string("\x7f\xff\xff\xff", 4), false, where},
        {"bytes beyond the reply", good + std::string(2, '\0'), false, where},
        {"by-reference values for arguments never sent", Reply(Accepted(BranchPacket("0001", "M")), {Variant("a"), Variant("b")}), false, where},
        {"a reply that is a number", Reply(Variant(5)), false, "formato inesperado"},
        {"a reply of three items", Reply(Variant(std::vector<Variant>{Variant(true), Variant(), Variant()})), false, "formato inesperado"},
        {"accepted with a text for data", Reply(Variant(std::vector<Variant>{Variant(true), Variant("x")})), false, "formato inesperado"},
        {"refused without a reason", Reply(Variant(std::vector<Variant>{Variant(false), Variant()})), false, "sem informar o motivo"},
        {"accepted with bytes that are no packet", Reply(Accepted("\x94\x01")), false, "cdsVd_Filial"},
        {"a packet of another layout version",
         Reply(Accepted(HandPacket({{"CDFILIAL", 0, 4}}, 0, [](auto& p) { p.pack_array(0); }).replace(1, 1, "\x02"))),
         false, "cdsVd_Filial"},
        {"a packet without the name field",
         Reply(Accepted(HandPacket({{"CDFILIAL", 0, 4}}, 1, [](auto& p) {
             p.pack_array(1);
             p.pack(std::string("0001"));
         }))),
         false, "NMFILIAL"},
        {"a name field longer than the dataset's", Reply(Accepted(BranchPacket("0001", "Matriz", 4, 31))), false, "NMFILIAL"},
        {"a value longer than its field's size", Reply(Accepted(BranchPacket("00001", "Matriz"))), false, "CDFILIAL"},
        {"a code of the wrong type",
         Reply(Accepted(HandPacket({{"CDFILIAL", 0, 4}, {"NMFILIAL", 0, 30}}, 1, [](auto& p) {
             p.pack_array(2);
             // An integer in a field declared like the text fields: the value contradicts its own
             // packet.
             p.pack(1);
             p.pack(std::string("Matriz"));
         }))),
         false, "CDFILIAL"},
        {"a code field that is a number",
         Reply(Accepted(HandPacket({{"CDFILIAL", 1, 0}, {"NMFILIAL", 0, 30}}, 1, [](auto& p) {
             // Here the value agrees with the type its packet declares, so the refusal has to come
             // from comparing that type with the dataset's field.
             p.pack_array(2);
             p.pack(1);
             p.pack(std::string("Matriz"));
         }))),
         false, "CDFILIAL"},
        {"fewer values than rows times fields",
         Reply(Accepted(HandPacket({{"CDFILIAL", 0, 4}, {"NMFILIAL", 0, 30}}, 2, [](auto& p) {
             // Two rows of two fields need four values; only two are sent.
             p.pack_array(2);
             p.pack(std::string("0001"));
             p.pack(std::string("Matriz"));
         }))),
         false, "cdsVd_Filial"},
        {"a date no calendar holds, in a field the dataset does not declare",
         Reply(Accepted(HandPacket({{"CDFILIAL", 0, 4}, {"NMFILIAL", 0, 30}, {"DTCADASTRO", 3, 0}}, 1, [](auto& p) {
             p.pack_array(3);
             p.pack(std::string("0001"));
             p.pack(std::string("Matriz"));
             // A finite double, so it decodes as a number and fails only when taken as a date.
             const double days = -1e275;
             std::uint64_t bits;
             std::memcpy(&bits, &days, sizeof bits);
             char big[8];
             // Most significant byte first: i = 0 shifts by 56 and takes the top byte, i = 7
             // shifts by 0 and takes the lowest.
             for (int i = 0; i < 8; ++i) big[i] = static_cast<char>(bits >> (56 - 8 * i));
             // Writes only the extension header, for 8 bytes of type 2; the body must follow at
             // once.
             p.pack_ext(8, 2);
             p.pack_ext_body(big, 8);
         }))),
         false, "DTCADASTRO"},
        {"a count of rows no memory holds",
         Reply(Accepted(HandPacket({{"CDFILIAL", 0, 4}, {"NMFILIAL", 0, 30}}, 0xFFFFFFFFu, [](auto& p) {
             // Only a header, with no values behind it. With two fields the row count calls for
             // 8589934590 values, more than 32 bits can hold, so the client must refuse before it
             // sets memory aside for them.
             p.pack_array(0xFFFFFFFFu);
         }))),
         false, "cdsVd_Filial"},
    };

    // Loads branch 0001 first, so that each refusal has a row to leave untouched.
    peer_.Answer(good);
    ASSERT_TRUE(Load(branch, "getVd_Filial", {Variant("0001")}).loaded);
    const auto before = branch.Snapshot();
    for (const BadReply& c : cases) {
        SCOPED_TRACE(c.what);
        peer_.Answer(c.bytes, c.closeAfter);
        const int callsBefore = peer_.Calls();
        // Asks for 0002 while 0001 is held, so a dataset changed by the bad reply would differ
        // from the snapshot.
        ExpectRefused(Load(branch, "getVd_Filial", {Variant("0002")}), branch, before, c.mentions);
        EXPECT_EQ(peer_.Calls(), callsBefore + 1) << "sent once, never again by itself";

        peer_.Answer(Reply(Accepted(BranchPacket("0002", "Filial 2"))));
        EXPECT_TRUE(Load(branch, "getVd_Filial", {Variant("0002")}).loaded);
        EXPECT_EQ(branch.Value("CDFILIAL"), "0002");
        // Puts branch 0001 back, because the next case compares with the snapshot taken before the
        // loop.
        peer_.Answer(good);
        EXPECT_TRUE(Load(branch, "getVd_Filial", {Variant("0001")}).loaded);
    }
}

TEST_F(BadReplies, AServerFailureShowsItsOwnMessageAndKeepsTheConnection)
{
    peer_.Answer(Reply(Accepted(BranchPacket("0001", "Matriz"))));
    ASSERT_TRUE(Load(branch, "getVd_Filial", {Variant("0001")}).loaded);
    const auto before = branch.Snapshot();
    // Each text is sent by both routes a failure can take: a response marked as failed, and a
    // sound response whose result is false with a reason. Both must show the text itself.
    for (const char* refusal : {"Filial bloqueada.", "Falha no banco."}) {
        pf::wire::Response failed;
        failed.ok = false;
        failed.errorMessage = refusal;
        peer_.Answer(pf::wire::Frame(pf::wire::EncodeResponse(failed)));
        ExpectRefused(Load(branch, "getVd_Filial", {Variant("0001")}), branch, before, refusal);
        peer_.Answer(Reply(Variant(std::vector<Variant>{Variant(false), Variant(refusal)})));
        ExpectRefused(Load(branch, "getVd_Filial", {Variant("0001")}), branch, before, refusal);
    }
    EXPECT_TRUE(net.Connected());
    // Still 1 after five calls, so no refusal made the client connect again.
    EXPECT_EQ(beforeConnect, 1);
}

}  // namespace
}  // namespace faults
