/*
 * Tests the two ends of a data packet: PacketWriter takes UTF-8 texts, numbers, dates and nulls
 * strictly in field order and Finish returns the bytes, which DataPacket::Decode checks and then
 * serves by row and field, with texts in Windows-1252. Most tests send the writer's output through
 * the reader; others compare the bytes themselves, or give the reader malformed packets put
 * together with MsgBytes. Field names matter here: a text field named NM... replaces a character
 * outside Windows-1252 with '?', while one named CD... refuses it.
 */
#include "MsgBytes.h"

#include "core/Cp1252.h"
#include "core/DataPacket.h"

#include <QString>
#include <gtest/gtest.h>

#include <optional>

using namespace pf;
using codec_test::hex;
using codec_test::MsgBytes;

namespace {

// The size of a text field is its limit in characters; the number and date fields carry 0. The
// tests address these fields by position, so their order counts.
const std::vector<FieldDef> kClientFields = {
    {"CDCLIENTE", FieldType::String, 21},
    {"NMCLIENTE", FieldType::String, 10},
    {"QTITENS", FieldType::Integer, 0},
    {"VLTOTAL", FieldType::Float, 0},
    {"DTCADASTRO", FieldType::Date, 0},
};

std::string twoClients()
{
    // No call ends a row: with five fields, each fifth value completes one, so these ten values
    // make two rows. The second row starts with an empty text followed by four nulls, to keep the
    // two apart.
    PacketWriter w(kClientFields);
    w.AddText("001");
    w.AddText("José Ação");
    w.AddInt(-42);
    w.AddFloat(12.5);
    w.AddDate(45000);
    w.AddText("");
    w.AddNull();
    w.AddNull();
    w.AddNull();
    w.AddNull();
    EXPECT_EQ(w.RowCount(), 2u);
    return w.Finish();
}

TEST(DataPacket, ValuesComeBackAsWindows1252TextsAndNumbers)
{
    const DataPacket p = DataPacket::Decode(twoClients());
    ASSERT_EQ(p.Fields().size(), 5u);
    EXPECT_EQ(p.Fields()[1].name, "NMCLIENTE");
    EXPECT_EQ(p.Fields()[1].size, 10);
    EXPECT_EQ(p.Fields()[4].type, FieldType::Date);
    ASSERT_EQ(p.RowCount(), 2u);
    EXPECT_EQ(p.FieldIndex("VLTOTAL"), 3);
    EXPECT_EQ(p.FieldIndex("NADA"), -1);

    EXPECT_EQ(p.Text(0, 0), "001");
    EXPECT_EQ(p.Text(0, 1), cp("José Ação"));
    EXPECT_EQ(p.Text(0, 2), "-42");
    EXPECT_EQ(p.Number(0, 2), -42);
    EXPECT_EQ(p.Text(0, 3), "12.5");
    EXPECT_EQ(p.Number(0, 3), 12.5);
    // Dates travel as a count of days: day 45000 counted from 30/12/1899 is 15/03/2023.
    EXPECT_EQ(p.Text(0, 4), "15/03/2023");
    EXPECT_EQ(p.Number(0, 4), 45000);

    // Text gives "" for an empty text and for a null alike, so only IsNull tells them apart.
    EXPECT_FALSE(p.IsNull(1, 0));
    EXPECT_EQ(p.Text(1, 0), "");
    for (std::size_t f = 1; f < 5; ++f) {
        EXPECT_TRUE(p.IsNull(1, f));
        EXPECT_EQ(p.Text(1, f), "");
    }
    // A text field has no number even when it holds digits, as "001" does here. In the next line
    // row 2 is one past the end, as rows count from 0.
    EXPECT_THROW(p.Number(0, 0), Exception);
    EXPECT_THROW(p.Text(2, 0), Exception);
}

TEST(DataPacket, EmptyPacketHasFieldsAndNoRows)
{
    const DataPacket p = DataPacket::Decode(PacketWriter(kClientFields).Finish());
    EXPECT_EQ(p.Fields().size(), 5u);
    EXPECT_EQ(p.RowCount(), 0u);
}

TEST(DataPacket, LayoutIsTheDocumentedOne)
{
    PacketWriter w({{"CD", FieldType::String, 4}});
    // Byte by byte: 94 opens four elements, 01 is the version, 91 93 one field of three parts, a2
    // 43 44 its name, 00 the text type and 04 the size. Then ce and four bytes give one row, dd
    // and four bytes one value, and a1 31 is the text "1". Both counts keep their wide form even
    // for 1.
    w.AddText("1");
    // [1, [["CD", 0, 4]], rows as uint 32, values as array 32]
    EXPECT_EQ(hex(w.Finish()), "94 01 91 93 a2 43 44 00 04 ce 00 00 00 01 dd 00 00 00 01 a1 31");
}

TEST(DataPacket, ANameTakesAQuestionMarkForAForeignCharacterAndACodeIsRefused)
{
    PacketWriter w({{"NMCLIENTE", FieldType::String, 10}});
    w.AddText("Li \xe4\xb8\xad");  // a CJK character
    EXPECT_EQ(DataPacket::Decode(w.Finish()).Text(0, 0), "Li ?");

    // Same type and size as the field above, so the name alone turns the '?' into a refusal.
    PacketWriter code({{"CDCLIENTE", FieldType::String, 10}});
    EXPECT_THROW(code.AddText("\xe4\xb8\xad"), Exception);
}

TEST(PacketWriter, RefusesWhatTheReaderWouldRefuse)
{
    const auto fieldNamed = [](const std::exception& e, const char* name) {
        return std::string(e.what()).find(name) != std::string::npos;
    };
    // One writer goes through all the steps below, which works because a refused value does not
    // move it on: after "12345" fails it still waits for CDFILIAL, and after "x" and 1.0 fail it
    // still waits for QT.
    PacketWriter w({{"CDFILIAL", FieldType::String, 4}, {"QT", FieldType::Integer, 0}});
    try {
        w.AddText("12345");
        ADD_FAILURE();
    } catch (const Exception& e) {
        EXPECT_TRUE(fieldNamed(e, "CDFILIAL")) << e.what();
    }
    EXPECT_NO_THROW(w.AddText("Ação"));  // four characters, six bytes
    try {
        w.AddText("x");
        ADD_FAILURE();
    } catch (const Exception& e) {
        EXPECT_TRUE(fieldNamed(e, "QT")) << e.what();
    }
    EXPECT_THROW(w.AddFloat(1.0), Exception);
    w.AddInt(1);
    // Opens a second row that is left half full, which Finish must notice.
    w.AddText("1");
    EXPECT_THROW(w.Finish(), Exception);  // the last row lacks its integer
    // A field list is checked on construction: a repeated name, an empty name and a text field of
    // size 0 are each refused.
    EXPECT_THROW(PacketWriter({{"A", FieldType::String, 1}, {"A", FieldType::String, 1}}), Exception);
    EXPECT_THROW(PacketWriter({{"", FieldType::String, 1}}), Exception);
    EXPECT_THROW(PacketWriter({{"A", FieldType::String, 0}}), Exception);
}

// Texts are copied a word at a time, the last word overlapping the one before: every length
// around a word's edge, with the one character that is not ASCII first, last or nowhere.
TEST(PacketWriter, TextsOfEveryShortLengthComeBackWhole)
{
    for (std::size_t n = 0; n <= 40; ++n) {
        for (const char* where : {"none", "first", "last"}) {
            std::string utf8(n, 'a');
            for (std::size_t i = 0; i < n; ++i) utf8[i] = static_cast<char>('a' + i % 26);
            std::string expected = utf8;
            // Below two bytes there is no room for "é", so lengths 0 and 1 stay plain in all three
            // rounds.
            if (n >= 2 && where != std::string("none")) {
                // "é" takes two bytes in UTF-8 and one in Windows-1252.
                const std::size_t at = where == std::string("first") ? 0 : n - 2;
                utf8.replace(at, 2, "\xc3\xa9");
                // The two bytes replace two letters, so utf8 stays n bytes long and expected is
                // one shorter. For n = 5 and "last", at is 3: "abcde" becomes "abc\xc3\xa9" and is
                // expected back as "abc\xe9".
                expected = utf8.substr(0, at) + "\xe9" + utf8.substr(at + 2);
            }
            PacketWriter w({{"CD", FieldType::String, 64}});
            w.AddText(utf8);
            EXPECT_EQ(DataPacket::Decode(w.Finish()).Text(0, 0), expected) << n << " " << where;
        }
    }
}

// Every character up to U+FFFF, between letters: what Windows-1252 holds (as the core
// conversion says) comes back as that byte; anything else is refused in a code and becomes '?'
// in a name.
TEST(PacketWriter, HoldsExactlyTheCharactersWindows1252Has)
{
    for (char32_t c = 1; c <= 0xFFFF; ++c) {
        // Surrogates are not characters and have no UTF-8 form.
        if (c >= 0xD800 && c <= 0xDFFF) continue;
        // Between letters, and a few bytes into a word of ASCII.
        for (const char* before : {"ab", "abcdefghijk"}) {
            const std::string text = before + QString(QChar(static_cast<char16_t>(c))).toStdString() + "cd";
            // The longest text has 11 + 1 + 2 = 14 characters, within the 16 allowed, so a refusal
            // can only come from the character itself.
            PacketWriter code({{"CD", FieldType::String, 16}});
            PacketWriter name({{"NM", FieldType::String, 16}});
            if (isCp1252(c)) {
                code.AddText(text);
                ASSERT_EQ(DataPacket::Decode(code.Finish()).Text(0, 0), fromUtf8(text)) << static_cast<unsigned>(c);
            } else {
                ASSERT_THROW(code.AddText(text), Exception) << static_cast<unsigned>(c);
                name.AddText(text);
                ASSERT_EQ(DataPacket::Decode(name.Finish()).Text(0, 0), std::string(before) + "?cd") << static_cast<unsigned>(c);
            }
        }
    }
}

TEST(PacketWriter, RefusesBrokenUtf8AtAnyLength)
{
    // Even 40 letters plus the broken bytes stay under the size of 64, so the length cannot be
    // what is refused. The endings are a lone lead byte, a byte UTF-8 never uses, a three-byte
    // character cut short, an encoded surrogate, an overlong form and a lead followed by another
    // lead.
    for (std::size_t n : {0, 3, 8, 15, 31, 40}) {
        for (const char* broken : {"\xc3", "\xff", "\xe2\x82", "\xed\xa0\x80", "\xc1\xa9", "\xc2\xc3\xa9"}) {
            PacketWriter w({{"CD", FieldType::String, 64}});
            EXPECT_THROW(w.AddText(std::string(n, 'x') + broken), Exception) << n;
        }
    }
}

// Whole rows make the same packet as the same values one by one.
TEST(PacketWriter, AWholeRowIsTheSameAsItsValuesOneByOne)
{
    const std::vector<FieldDef> fields = {{"CD", FieldType::String, 40}, {"NMX", FieldType::String, 40}, {"ID", FieldType::String, 1}};
    const std::string longText(35, 'z');
    // The number beside the texts marks the nulls, with the lowest bit for the first field: 0b010
    // makes only the second one null. The two rows of empty texts differ in that mask alone, so
    // empty and null must not be mixed up.
    const std::vector<std::pair<std::vector<std::string>, std::uint64_t>> rows = {
        {{"001", "Jos\xc3\xa9", "F"}, 0},
        {{"", "", ""}, 0},
        {{"x", "", "J"}, 0b010},
        {{"", "", ""}, 0b111},
        {{longText, "Conceição da Silva Sauro e Filhos", "N"}, 0},
    };
    PacketWriter byValue(fields), byRow(fields);
    for (const auto& [texts, nulls] : rows) {
        // The views only point into texts, which must stay alive until AddTextRow returns.
        std::vector<std::string_view> views(texts.begin(), texts.end());
        for (std::size_t c = 0; c < texts.size(); ++c) {
            if ((nulls >> c) & 1) byValue.AddNull();
            else byValue.AddText(texts[c]);
        }
        byRow.AddTextRow(views.data(), nulls);
    }
    EXPECT_EQ(hex(byRow.Finish()), hex(byValue.Finish()));
}

TEST(PacketWriter, ARefusedRowLeavesNothingOfItself)
{
    PacketWriter w({{"CD", FieldType::String, 3}, {"NM", FieldType::String, 3}});
    const std::string_view good[] = {"abc", "d"};
    // In both bad rows the first text is fine and the second fails, so "xyz" may already have been
    // taken when the error comes and has to be dropped again.
    const std::string_view tooLong[] = {"xyz", "four"};
    const std::string_view broken[] = {"xyz", "\xc3"};
    w.AddTextRow(good, 0);
    EXPECT_THROW(w.AddTextRow(tooLong, 0), Exception);
    EXPECT_THROW(w.AddTextRow(broken, 0), Exception);
    // Bit 1 makes the second field null although good holds "d" for it.
    w.AddTextRow(good, 0b10);
    const DataPacket p = DataPacket::Decode(w.Finish());
    // Two rows, with "abc" in the second, show that nothing of the refused rows stayed behind or
    // shifted later values.
    ASSERT_EQ(p.RowCount(), 2u);
    EXPECT_EQ(p.Text(1, 0), "abc");
    EXPECT_TRUE(p.IsNull(1, 1));

    // Fields that are not all texts: value by value, refused as a text would be.
    PacketWriter mixed({{"CD", FieldType::String, 3}, {"QT", FieldType::Integer, 0}});
    EXPECT_THROW(mixed.AddTextRow(good, 0), Exception);
}

// A packet of the fields CD (text of 3) and QT (integer) up to its values.
std::string header(uint32_t rows, uint32_t values)
{
    // Rows and values are separate arguments so that a case can make them disagree; a sound packet
    // has values = rows * 2. The array is only announced here, and the caller appends its values
    // after these bytes.
    MsgBytes m;
    m.array(4).i(1).array(2);
    m.array(3).str("CD").i(0).i(3);
    m.array(3).str("QT").i(1).i(0);
    m.i(rows).array(values);
    return m.bytes();
}

TEST(DataPacket, MalformedPacketsAreRefused)
{
    struct Case {
        const char* name;
        std::string bytes;
    };
    // Each case should fail for one reason only. With two fields, header(1, 1) and header(1, 3)
    // miss the two values one row needs. The C1 control is valid UTF-8 for U+0085, which
    // Windows-1252 lacks although it uses the byte 0x85. The last case has counts that agree,
    // 100000 * 2 = 200000, but no values behind them.
    std::vector<Case> cases = {
        {"empty", ""},
        {"not an array", MsgBytes().str("x").bytes()},
        {"three elements", MsgBytes().array(3).i(1).array(0).i(0).bytes()},
        {"unknown version", MsgBytes().array(4).i(2).array(0).i(0).array(0).bytes()},
        {"field without size", MsgBytes().array(4).i(1).array(1).array(2).str("CD").i(0).i(0).array(0).bytes()},
        {"unknown field type", MsgBytes().array(4).i(1).array(1).array(3).str("CD").i(9).i(1).i(0).array(0).bytes()},
        {"negative size", MsgBytes().array(4).i(1).array(1).array(3).str("CD").i(0).i(-1).i(0).array(0).bytes()},
        {"repeated field", MsgBytes().array(4).i(1).array(2).array(3).str("CD").i(0).i(1).array(3).str("CD").i(0).i(1).i(0).array(0).bytes()},
        {"field name not ASCII", MsgBytes().array(4).i(1).array(1).array(3).str("\xc3\xa9").i(0).i(1).i(0).array(0).bytes()},
        {"too few values", MsgBytes().raw(header(1, 1)).str("a").bytes()},
        {"too many values", MsgBytes().raw(header(1, 3)).str("a").i(1).i(2).bytes()},
        {"text in an integer field", MsgBytes().raw(header(1, 2)).str("a").str("1").bytes()},
        {"integer in a text field", MsgBytes().raw(header(1, 2)).i(1).i(1).bytes()},
        {"float in an integer field", MsgBytes().raw(header(1, 2)).str("a").d(1).bytes()},
        {"text over its size", MsgBytes().raw(header(1, 2)).str("abcd").i(1).bytes()},
        {"bad UTF-8", MsgBytes().raw(header(1, 2)).str("a\xff").i(1).bytes()},
        {"UTF-8 cut short", MsgBytes().raw(header(1, 2)).str("a\xc3").i(1).bytes()},
        {"UTF-8 lead without continuation", MsgBytes().raw(header(1, 2)).str("\xc3" "a").i(1).bytes()},
        {"UTF-8 lead after lead", MsgBytes().raw(header(1, 2)).str("\xc2\xc3\xa9").i(1).bytes()},
        {"overlong UTF-8", MsgBytes().raw(header(1, 2)).str("\xc1\xa9").i(1).bytes()},
        {"a C1 control", MsgBytes().raw(header(1, 2)).str("\xc2\x85").i(1).bytes()},
        {"not Windows-1252", MsgBytes().raw(header(1, 2)).str("\xe4\xb8\xad").i(1).bytes()},
        {"trailing bytes", MsgBytes().raw(header(1, 2)).str("a").i(1).nil().bytes()},
        {"value count beyond the data", header(100000, 200000)},
    };
    const std::string good = MsgBytes().raw(header(2, 4)).str("abc").i(1).str("\xc3\xa7").nil().bytes();
    // The whole packet has to decode, or the cuts below would prove nothing about truncation.
    ASSERT_NO_THROW(DataPacket::Decode(good));
    // Each shorter beginning, from no bytes up to all but the last, must be refused.
    for (std::size_t cut = 0; cut < good.size(); ++cut) cases.push_back({"truncated", good.substr(0, cut)});

    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.name) + ": " + hex(c.bytes));
        try {
            DataPacket::Decode(c.bytes);
            ADD_FAILURE() << "accepted";
        } catch (const Exception& e) {
            // rfind from position 0 can match only at the start, so 0 means the message begins
            // with this text. It is compared in Windows-1252, the encoding of the message.
            EXPECT_EQ(std::string(e.what()).rfind(cp("Pacote de dados inválido"), 0), 0u) << e.what();
        }
    }
}

TEST(DataPacket, ARefusedTextNamesItsRowAndField)
{
    try {
        // The third value is the CD of the second row, with four characters where three fit. The
        // message counts rows from 1, unlike the row index of Text, hence "linha 2".
        DataPacket::Decode(MsgBytes().raw(header(2, 4)).str("abc").i(1).str("abcd").i(2).bytes());
        FAIL();
    } catch (const Exception& e) {
        const std::string m = e.what();
        EXPECT_NE(m.find("linha 2"), std::string::npos) << m;
        EXPECT_NE(m.find("'CD'"), std::string::npos) << m;
    }
}

}  // namespace
