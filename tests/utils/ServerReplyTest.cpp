/*
 * Checks how a server reply is unwrapped: a list of two, holding a flag and then either the packet
 * or the refusal text. An accepted reply gives back its packet; a refused or malformed one shows
 * one message and throws EAbort when raising is asked for. The tests read the displayed messages
 * through ErrorsShown, so they check both what the caller gets and what the user sees.
 */
#include "utils/ServerReply.h"

#include "GuiTest.h"
#include "core/Cp1252.h"
#include "core/Exceptions.h"
#include "utils/Errors.h"

namespace {

using pf::Variant;

class ServerReplyTest : public dgx::test::GuiTest {};

TEST_F(ServerReplyTest, AcceptedReplyGivesThePacketWithoutMessage)
{
    const Variant packet = pf::Blob{"\x01\x02packet"};
    const Variant reply = std::vector<Variant>{true, packet};
    // The reply must survive this call unchanged, as it is copied for the moved-in call below.
    EXPECT_EQ(pf::CheckResultServ(reply, true, 0), packet);
    Variant spent = reply;  // a reply no longer needed gives its packet up
    EXPECT_EQ(pf::CheckResultServ(std::move(spent), true, 0), packet);
    EXPECT_TRUE(ErrorsShown().empty());
}

TEST_F(ServerReplyTest, RefusedReplyShowsTheServerMessageAndAborts)
{
    const Variant reply = std::vector<Variant>{false, pf::cp("Filial bloqueada para consulta.")};
    EXPECT_THROW(pf::CheckResultServ(reply, true, 0), pf::EAbort);
    EXPECT_EQ(ErrorsShown(), std::vector<std::string>{pf::cp("Filial bloqueada para consulta.")});
}

TEST_F(ServerReplyTest, RefusedWithoutRaiseReturnsEmptyAfterTheMessage)
{
    const Variant reply = std::vector<Variant>{false, std::string("Recusado.")};
    Variant result;
    EXPECT_NO_THROW(result = pf::CheckResultServ(reply, false, 0));
    EXPECT_TRUE(result.isEmpty());
    EXPECT_EQ(ErrorsShown(), std::vector<std::string>{"Recusado."});
}

TEST_F(ServerReplyTest, IllShapedRepliesAreRefusedWithAClearMessage)
{
    // Wrong container, wrong length, a flag that is not a boolean (1 does not pass for true), then
    // a second element of the wrong type or an empty refusal text.
    const Variant cases[] = {
        Variant(),
        Variant::Null(),
        Variant(std::string("texto solto")),
        Variant(pf::Blob{"bytes"}),
        Variant(std::vector<Variant>{}),
        Variant(std::vector<Variant>{true}),
        Variant(std::vector<Variant>{true, pf::Blob{"x"}, 3}),
        Variant(std::vector<Variant>{1, pf::Blob{"x"}}),
        Variant(std::vector<Variant>{true, std::string("not bytes")}),
        Variant(std::vector<Variant>{true, Variant()}),
        Variant(std::vector<Variant>{false, 42}),
        Variant(std::vector<Variant>{false, std::string()}),
    };
    int n = 0;
    for (const Variant& reply : cases) {
        for (const bool spent : {false, true}) {
            // Recording starts afresh for each of the two rounds per case, so the count below
            // concerns this call alone.
            pf::DialogTestHooks::Record();
            // The moved-in round uses up this copy and leaves the table's entry whole.
            Variant copy = reply;
            EXPECT_THROW(spent ? pf::CheckResultServ(std::move(copy), true, 0) : pf::CheckResultServ(reply, true, 0),
                         pf::EAbort)
                << "case " << n << (spent ? ", moved in" : "");
            const auto shown = ErrorsShown();
            ASSERT_EQ(shown.size(), 1u) << "case " << n;
            EXPECT_NE(shown[0].find("servidor"), std::string::npos) << shown[0];
        }
        ++n;
    }
}

TEST_F(ServerReplyTest, MensErroAbortsOnlyWhenAsked)
{
    EXPECT_THROW(pf::MensErro("um", true), pf::EAbort);
    EXPECT_NO_THROW(pf::MensErro("dois", false));
    // The extra parentheses keep the comma inside the braces from splitting the macro's arguments.
    EXPECT_EQ(ErrorsShown(), (std::vector<std::string>{"um", "dois"}));
}

TEST_F(ServerReplyTest, AbortIsSilentAtTheEventLoop)
{
    const Variant reply = std::vector<Variant>{false, std::string("Recusado.")};
    // Dispatch stops the EAbort here and reports it as false, so nothing is thrown into the test.
    EXPECT_FALSE(pf::Dispatch([&] { pf::CheckResultServ(reply, true, 0); }));
    EXPECT_EQ(ErrorsShown().size(), 1u) << "only the message itself, no second report of the abort";
}

}  // namespace
