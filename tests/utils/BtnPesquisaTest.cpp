/*
 * Drives a search button through its whole course: the before-handler loads rows and may veto, a
 * pick dialog opens on them, and a choice moves the dataset, raises the after-handler and focuses
 * the associated edit. The fixture's handlers write each step into log_, so a test can compare the
 * order of events as well as the outcome. The dialog is worked from a hook that runs when it is
 * shown, which must be set before the click or key that starts the search. The last test leaves
 * the fixture aside and checks the same properties when they come from a layout.
 */
#include "utils/BtnPesquisa.h"

#include "ListFixture.h"
#include "components/Layout.h"
#include "forms/Edit.h"
#include "forms/Form.h"
#include "utils/ButtonFlat.h"
#include "utils/ListPickDialog.h"

#include "LayoutFiles.h"
#include <QHeaderView>
#include <QPushButton>
#include <QTableView>
#include <QTest>

namespace {

using pf::ListPickDialog;

// Holds a form with two edits and the button. Of these TearDown deletes form_ alone, since the
// others are created with it as their owner. dataSet_, source_, code_ and Load() come from the
// base fixture.
class BtnPesquisaTest : public utils_test::ListTest {
protected:
    void SetUp() override
    {
        ListTest::SetUp();
        form_ = new pf::TForm;
        edit_ = new pf::TEdit(form_);
        edit_->SetParent(form_);
        edit_->SetBounds(10, 10, 60, 21);
        other_ = new pf::TEdit(form_);
        other_->SetParent(form_);
        other_->SetBounds(10, 40, 60, 21);
        button_ = new pf::TBtnPesquisa(form_);
        button_->SetParent(form_);
        button_->SetBounds(80, 10, 21, 21);
        button_->SetAssociate(edit_);
        button_->SetDataSource(source_);
        button_->SetEmptyError(pf::cp("Não há filial cadastrada."));
        // The rows are loaded here, inside the handler, so the button has to look at the dataset
        // after this call and not before it. proceed must arrive as true; proceed_ then decides
        // whether the search goes on.
        button_->OnBeforePesq = [this](pf::TComponent* sender, bool& proceed) {
            log_.push_back("before");
            EXPECT_EQ(sender, button_);
            EXPECT_TRUE(proceed);
            if (load_) Load(rows_);
            proceed = proceed_;
        };
        // Logging the code the dataset stands on, and not just the call, proves that it was moved
        // before this handler ran: "after:0003" can appear only if the third row was current by
        // then.
        button_->OnAfterPesq = [this](pf::TComponent* sender) {
            log_.push_back("after:" + code_->AsString());
            EXPECT_EQ(sender, button_);
        };
        form_->Show();
        // Focus checks need an active window, so the set-up waits for that before it moves the
        // focus.
        QApplication::setActiveWindow(form_);
        ASSERT_TRUE(QTest::qWaitForWindowActive(form_));
        // The focus starts away from the associated edit; otherwise a test could not tell that a
        // choice moved it there.
        other_->SetFocus();
    }
    void TearDown() override
    {
        // The hook holds references to the fixture or to a test's locals, so it has to go before
        // they do.
        ListPickDialog::SetShownHook(nullptr);
        delete form_;
        ListTest::TearDown();
    }

    // Clicks the button and hands the dialog, if one opens, to drive. Each drive passed in ends
    // the dialog itself, by accepting or rejecting it. shown_ restarts at 0 with each call, so it
    // counts the dialogs of this click alone.
    void ClickWith(std::function<void(ListPickDialog&)> drive)
    {
        shown_ = 0;
        ListPickDialog::SetShownHook([this, drive](ListPickDialog& d) {
            ++shown_;
            drive(d);
        });
        ASSERT_TRUE(pf::Dispatch([this] { button_->Click(); }));
    }

    pf::TForm* form_ = nullptr;
    pf::TEdit* edit_ = nullptr;
    pf::TEdit* other_ = nullptr;
    pf::TBtnPesquisa* button_ = nullptr;
    // Dialog rows count from 0 and RecNo from 1: row 2 is record 3, code 0003.
    std::vector<utils_test::Client> rows_ = {
        {"0001", "", "Matriz", "J"}, {"0002", "", "Filial Centro", "J"}, {"0003", "", "Filial Norte", "J"}};
    bool load_ = true;
    bool proceed_ = true;
    int shown_ = 0;
    std::vector<std::string> log_;
};

TEST_F(BtnPesquisaTest, EmptyListShowsEmptyErrorAndOpensNothing)
{
    // The before-handler now loads nothing, so the search ends after "before": the error text
    // replaces the dialog and the drive below is not run.
    rows_.clear();
    ClickWith([](ListPickDialog& d) { d.reject(); });
    EXPECT_EQ(shown_, 0);
    EXPECT_EQ(ErrorsShown(), std::vector<std::string>{pf::cp("Não há filial cadastrada.")});
    EXPECT_EQ(log_, std::vector<std::string>{"before"});
}

TEST_F(BtnPesquisaTest, ProceedFalseCancelsTheSearch)
{
    // The rows are still loaded, so it is the veto and not an empty list that stops the search. A
    // cancelled search is no error, hence no message.
    proceed_ = false;
    ClickWith([](ListPickDialog& d) { d.reject(); });
    EXPECT_EQ(shown_, 0);
    EXPECT_TRUE(ErrorsShown().empty());
}

TEST_F(BtnPesquisaTest, ChoicePositionsTheDataSetRaisesAfterAndFocusesTheEdit)
{
    // "9" is no code in the list, so a button that wrote the chosen code into the edit would be
    // noticed.
    edit_->SetText("9");
    struct Case {
        const char* how;
        std::function<void(ListPickDialog&)> choose;
    };
    // Three ways to accept the same row, each expected to end in the same state.
    const Case cases[] = {
        {"OK", [](ListPickDialog& d) { d.SetCurrentRow(2); d.OkButton()->click(); }},
        {"Enter", [](ListPickDialog& d) { d.SetCurrentRow(2); QTest::keyClick(d.View(), Qt::Key_Return); }},
        {"double click", [](ListPickDialog& d) {
             d.SetCurrentRow(2);
             // The signal carries the current index, so the row has to be made current first.
             emit d.View()->doubleClicked(d.View()->currentIndex());
         }},
    };
    for (const Case& c : cases) {
        log_.clear();
        // The previous case left the focus on the associated edit; without this the later cases
        // would pass even if the choice moved nothing.
        other_->SetFocus();
        ClickWith(c.choose);
        EXPECT_EQ(shown_, 1) << c.how;
        EXPECT_EQ(log_, (std::vector<std::string>{"before", "after:0003"})) << c.how;
        EXPECT_EQ(dataSet_->RecNo(), 3) << c.how;
        EXPECT_EQ(form_->ActiveControl(), edit_) << c.how;
        EXPECT_EQ(edit_->Text(), "9") << "the button never writes into its edit";
    }
}

TEST_F(BtnPesquisaTest, CancelChoosesNothing)
{
    // Both ways out select row 2 first, so a cancel that still applied the selection would show as
    // RecNo 3.
    for (bool escape : {false, true}) {
        log_.clear();
        ClickWith([escape](ListPickDialog& d) {
            d.SetCurrentRow(2);
            if (escape) QTest::keyClick(d.View(), Qt::Key_Escape);
            else d.reject();
        });
        EXPECT_EQ(log_, std::vector<std::string>{"before"});
        EXPECT_EQ(dataSet_->RecNo(), 1) << "the dataset stays where the load left it";
        EXPECT_EQ(form_->ActiveControl(), other_);
    }
}

TEST_F(BtnPesquisaTest, ListShowsTheVisibleFieldsAndSortsAndFilters)
{
    QStringList headers;
    int filtered = -1;
    QString firstAfterSort;
    // The view and its proxy are read inside the hook, while the dialog exists; the expectations
    // run afterwards on the copies.
    ClickWith([&](ListPickDialog& d) {
        for (int c = 0; c < d.Proxy().columnCount(); ++c)
            headers << d.Proxy().headerData(c, Qt::Horizontal, Qt::DisplayRole).toString();
        // Descending by name gives Matriz, Filial Norte, Filial Centro, so Matriz comes first. The
        // lower-case needle then leaves Filial Norte alone, which also shows that the filter
        // ignores case.
        d.View()->sortByColumn(headers.indexOf("Nome"), Qt::DescendingOrder);
        firstAfterSort = d.Proxy().index(0, headers.indexOf("Nome")).data().toString();
        d.Proxy().SetNeedle("norte");
        filtered = d.Proxy().rowCount();
        d.reject();
    });
    EXPECT_EQ(headers, (QStringList{QString::fromUtf8("Nr. Inscrição"), "Nome"}));
    EXPECT_EQ(firstAfterSort, "Matriz");
    EXPECT_EQ(filtered, 1);
}

TEST_F(BtnPesquisaTest, F9InTheAssociatedEditSearchesAsAClickDoes)
{
    // With or without modifiers; in another edit, F9 is that edit's key.
    int shown = 0;
    // ClickWith would press the button, so the hook is set directly here and the key starts the
    // search.
    ListPickDialog::SetShownHook([&](ListPickDialog& d) {
        ++shown;
        d.SetCurrentRow(1);
        d.OkButton()->click();
    });
    for (Qt::KeyboardModifiers modifiers : {Qt::KeyboardModifiers(), Qt::KeyboardModifiers(Qt::ShiftModifier)}) {
        log_.clear();
        edit_->SetFocus();
        QTest::keyClick(edit_, Qt::Key_F9, modifiers);
        EXPECT_EQ(log_, (std::vector<std::string>{"before", "after:0002"}));
        EXPECT_EQ(form_->ActiveControl(), edit_);
    }
    log_.clear();
    other_->SetFocus();
    QTest::keyClick(other_, Qt::Key_F9);
    EXPECT_TRUE(log_.empty());
    // Two dialogs from the loop and none from the other edit.
    EXPECT_EQ(shown, 2);
    // The focus is still on the other edit, but keyClick sends the key straight to edit_.
    button_->SetEnabled(false);
    QTest::keyClick(edit_, Qt::Key_F9);
    EXPECT_TRUE(log_.empty()) << "a disabled button's key does nothing";
}

TEST_F(BtnPesquisaTest, DisabledButtonDoesNothing)
{
    button_->SetEnabled(false);
    ClickWith([](ListPickDialog& d) { d.reject(); });
    EXPECT_TRUE(log_.empty());
}

TEST(ButtonsLayoutTest, LayoutSetsEveryProperty)
{
    // No fixture prepares this test, and Qt needs its application object before the first widget.
    dgx::test::GuiApp();
    const std::string path = dgx::test::WriteLayout(R"({"object": "frm", "children": [
        {"object": "cds", "class": "TClientDataSet"},
        {"object": "dts", "class": "TDataSource", "DataSet": "cds"},
        {"object": "med", "class": "TMaskEdit"},
        {"object": "btn", "class": "TBtnPesquisa", "Associate": "med", "DataSource": "dts",
         "EmptyError": "Não há filial cadastrada.", "OnBeforePesq": "Before", "OnAfterPesq": "After"},
        {"object": "sbt", "class": "TButtonFlat", "Enabled": false}]})");
    pf::TForm root;
    int before = 0, after = 0;
    // Both names are registered before the load, spelled as the layout refers to them.
    root.Handlers().Add<pf::TBeforePesqEvent>("Before", [&](pf::TComponent*, bool&) { ++before; });
    root.Handlers().Add<pf::TNotifyEvent>("After", [&](pf::TComponent*) { ++after; });
    pf::LoadLayouts(root, {path});
    auto* btn = root.FindAs<pf::TBtnPesquisa>("btn");
    auto* sbt = root.FindAs<pf::TButtonFlat>("sbt");
    ASSERT_TRUE(btn && sbt);
    EXPECT_EQ(btn->Associate(), root.FindComponent("med"));
    EXPECT_EQ(btn->DataSource(), root.FindComponent("dts"));
    // The layout text is UTF-8, while the property is expected in the encoding cp() gives.
    EXPECT_EQ(btn->EmptyError(), pf::cp("Não há filial cadastrada."));
    bool proceed = true;
    // The events are called directly, which checks the binding without rows or a dialog.
    btn->OnBeforePesq(btn, proceed);
    btn->OnAfterPesq(btn);
    EXPECT_EQ(before + after, 2);
    // The layout says nothing of Flat, so this is the class's own default.
    EXPECT_TRUE(sbt->Flat());
    EXPECT_FALSE(sbt->Enabled());
    EXPECT_EQ(sbt->focusPolicy(), Qt::NoFocus);
}

}  // namespace
