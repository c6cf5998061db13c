/*
 * Checks how the report component collects its query parameters: each request builds a new null
 * list from the definition, hands it to the BeforeGetQueryParams event and returns what the
 * handler left. A definition has to be set first, and a handler can stop the request by throwing
 * or by setting its cancel flag. The last test binds the handler through a layout file instead of
 * in code.
 */
#include "core/Exceptions.h"
#include "components/Layout.h"
#include "reportkit/ReportDesignerDialog.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <fstream>

namespace {

// Builds a definition with string parameters only and sets it straight in memory, so no JSON file
// is involved.
pf::ReportDefinition definition(std::initializer_list<const char*> names)
{
    pf::ReportDefinition def;
    def.code = "R";
    for (const char* n : names) def.params.push_back({n, pf::TFieldType::ftString});
    return def;
}

TEST(ReportDesignerDialogTest, GetQueryParamsHandsTheDeclaredNullParametersToTheEvent)
{
    pf::TReportDesignerDialog dlg;
    dlg.SetDefinition(definition({"P_CDFILIAL", "P_TCDDEPTO"}));
    int calls = 0;
    dlg.BeforeGetQueryParams = [&](pf::TParams& params, bool& cancel) {
        ++calls;
        EXPECT_FALSE(cancel);
        // Inside the lambda a failed ASSERT leaves only the handler, not the test; it still keeps
        // the lines below from indexing a short list.
        ASSERT_EQ(params.Count(), 2);
        EXPECT_TRUE(params[0].IsNull() && params[1].IsNull());
        params.ParamByName("P_CDFILIAL").SetAsString("0001");
    };
    const pf::TParams out = dlg.GetQueryParams();
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(out.ParamByName("P_CDFILIAL").AsString(), "0001");
    EXPECT_TRUE(out.ParamByName("P_TCDDEPTO").IsNull());
    // Each call starts from a fresh list: nothing carries over from the previous one.
    dlg.BeforeGetQueryParams = nullptr;
    EXPECT_TRUE(dlg.GetQueryParams().ParamByName("P_CDFILIAL").IsNull());
}

TEST(ReportDesignerDialogTest, HandlerErrorsPassAndCancelAbortsSilently)
{
    pf::TReportDesignerDialog dlg;
    dlg.SetDefinition(definition({"P_CDCLIENTE"}));
    // The name is not declared in this definition, so the lookup throws inside the handler and the
    // exception has to come out of GetQueryParams unchanged.
    dlg.BeforeGetQueryParams = [](pf::TParams& params, bool&) { params.ParamByName("P_TCDCLIENTE"); };
    EXPECT_THROW(dlg.GetQueryParams(), pf::Exception);
    // EAbort is the silent kind of exception: the caller unwinds as for an error, but there is
    // nothing to tell the user.
    dlg.BeforeGetQueryParams = [](pf::TParams&, bool& cancel) { cancel = true; };
    EXPECT_THROW(dlg.GetQueryParams(), pf::EAbort);
    // The cancelling handler is still set, yet without a definition the request ends in an error
    // before any list can be built.
    dlg.ClearDefinition();
    EXPECT_THROW(dlg.GetQueryParams(), pf::Exception);
}

TEST(ReportDesignerDialogTest, LayoutBindsTheEventByHandlerName)
{
    QTemporaryDir dir;
    const std::string path = dir.path().toStdString() + "/f.json";
    std::ofstream(path) << R"({"object": "frm", "class": "TReportDesignerDialog", "children": [
        {"object": "rpddPadrao", "class": "TReportDesignerDialog",
         "BeforeGetQueryParams": "rpddPadraoBeforeGetQueryParams"}]})";
    pf::TReportDesignerDialog root;
    int calls = 0;
    // Registered before the layout is loaded, because the file refers to the handler by this name
    // only.
    root.Handlers().Add<pf::TGetQueryParamsEvent>("rpddPadraoBeforeGetQueryParams",
                                                  [&](pf::TParams&, bool&) { ++calls; });
    pf::LoadLayouts(root, {path});
    auto* dlg = root.FindAs<pf::TReportDesignerDialog>("rpddPadrao");
    ASSERT_NE(dlg, nullptr);
    // Even a definition without parameters fires the event, so the call count proves the binding.
    dlg->SetDefinition(definition({}));
    dlg->GetQueryParams();
    EXPECT_EQ(calls, 1);
}

}  // namespace
