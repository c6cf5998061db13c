/*
 * Checks a table of messages looked up by key, where each entry is one "key|text" line. Some tests
 * fill the table directly with SetMessages and read it back with Msg and Contains. Others write a
 * JSON layout to a temporary file, load it under a root component, and then either look up the
 * components by name or inspect the text of the refusal.
 */
#include "utils/Messages.h"

#include "core/Cp1252.h"
#include "components/Layout.h"

#include "LayoutFiles.h"

#include <gtest/gtest.h>

namespace {

using pf::cp;

// Only the first bar splits a line: "Pipe|a|b" is key Pipe with text "a|b". "Empty|" is a valid
// entry whose text is empty, and '>' and '<' are ordinary key characters.
const std::vector<std::string> kTable = {
    "Fili_Inf|Filial deve ser informada.",
    "IniOrca>FiniOrca|" + cp("Orçamento inicial da devolução deve ser menor ou igual ao Orçamento final."),
    "inf_IniOrca|" + cp("Orçamento inicial da devolução deve ser informado."),
    "Inf_FiniOrca|" + cp("Orçamento final da devolução deve ser informado."),
    "Dt<0|A data deve ser maior que 30/12/1899.",
    "Empty|",
    "Pipe|a|b",
};

TEST(MessagesTest, FindsEachKeyExactly)
{
    pf::TMessages msg;
    msg.SetMessages(kTable);
    struct Case {
        const char* key;
        std::string text;
    };
    const Case cases[] = {
        {"Fili_Inf", "Filial deve ser informada."},
        {"IniOrca>FiniOrca", cp("Orçamento inicial da devolução deve ser menor ou igual ao Orçamento final.")},
        {"Dt<0", "A data deve ser maior que 30/12/1899."},
        {"inf_IniOrca", cp("Orçamento inicial da devolução deve ser informado.")},
        {"Inf_FiniOrca", cp("Orçamento final da devolução deve ser informado.")},
        {"Empty", ""},
        {"Pipe", "a|b"},
    };
    for (const Case& c : cases) EXPECT_EQ(msg.Msg(c.key), c.text) << c.key;
}

TEST(MessagesTest, AbsentKeyGivesATextNamingIt)
{
    pf::TMessages msg;
    msg.SetMessages(kTable);
    // Near misses of real keys: other letter case, a prefix ("Dt"), a trailing blank and the empty
    // key. None may match, so lookup must neither fold case nor trim.
    for (const char* key : {"X", "fili_inf", "Inf_IniOrca", "Dt", "Dt<0 ", ""}) {
        EXPECT_FALSE(msg.Contains(key)) << key;
        // Msg answers with a text even when the key is absent, so only Contains tells the two
        // cases apart.
        EXPECT_EQ(msg.Msg(key), cp("Mensagem '") + key + cp("' não encontrada."));
    }
}

TEST(MessagesTest, RefusesALineWithoutKey)
{
    pf::TMessages msg;
    msg.SetMessages({"A|1"});
    EXPECT_THROW(msg.SetMessages({"A|1", "no bar here"}), pf::Exception);
    // This refused table has no A at all, so the check below would fail if SetMessages emptied the
    // old table before it had validated the new one.
    EXPECT_THROW(msg.SetMessages({"|text"}), pf::Exception);
    EXPECT_EQ(msg.Msg("A"), "1") << "a refused table leaves the old one";
}

TEST(MessagesTest, ReplacingTheListDropsTheOldKeys)
{
    pf::TMessages msg;
    msg.SetMessages({"Old|old"});
    msg.SetMessages({"New|new"});
    EXPECT_FALSE(msg.Contains("Old"));
    EXPECT_EQ(msg.Msg("New"), "new");
}

TEST(MessagesTest, LayoutFillsTheTable)
{
    // Messages comes in both its forms: an array with one entry per element, and a single string
    // split at line breaks. The second mixes CRLF and LF; K1 must read back as "um" without the
    // carriage return, and the final line break must not count as a line without a key.
    const std::string path = dgx::test::WriteLayout(R"({"object": "frm", "children": [
        {"object": "msgList", "class": "TMessages",
         "Messages": ["DtIni>DtFin|Data inicial da expedição deve ser menor ou igual a data final.", "A|1"]},
        {"object": "msgText", "class": "TMessages", "Messages": "K1|um\r\nK2|dois\n"}]})");
    pf::TComponent root;
    pf::LoadLayouts(root, {path});
    auto* list = root.FindAs<pf::TMessages>("msgList");
    auto* text = root.FindAs<pf::TMessages>("msgText");
    ASSERT_TRUE(list && text);
    EXPECT_EQ(list->Msg("DtIni>DtFin"), cp("Data inicial da expedição deve ser menor ou igual a data final."));
    EXPECT_EQ(text->Msg("K1"), "um");
    EXPECT_EQ(text->Msg("K2"), "dois");
}

TEST(MessagesTest, ALayoutsListThatIsNotAllTextIsRefusedWithWhere)
{
    // A number among the texts, a character that Windows-1252 cannot hold, and an object in place
    // of a list or text.
    const struct {
        const char* messages;
        const char* mustContain;
    } cases[] = {
        {R"(["A|1", 2])", "texto"},
        {R"(["A|1", "B|Ω"])", "Windows-1252"},
        {R"({"A": "1"})", "texto"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.messages);
        const std::string json = std::string(R"({"object": "frm", "children": [
            {"object": "msg", "class": "TMessages", "Messages": )") + c.messages + "}]}";
        const std::string path = dgx::test::WriteLayout(json);
        pf::TComponent root;
        // An empty result stands for a layout that loaded without a refusal, which fails the case.
        const std::string msg = dgx::test::LayoutRefusal(root, {path});
        EXPECT_FALSE(msg.empty()) << "no error";
        EXPECT_NE(msg.find(c.mustContain), std::string::npos) << msg;
        EXPECT_NE(msg.find("propriedade 'Messages'"), std::string::npos) << msg;
    }
}

}  // namespace
