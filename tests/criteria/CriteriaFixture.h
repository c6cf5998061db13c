#pragma once
// The screen entered through IniProc against a real server, with what the tests of the criteria
// and the report actions share: the user's keys and clicks on the real widgets, the list dialogs
// driven from inside their own event loops, the server's database beside it, and calls that end
// by the silent abort or by an error caught where they end.
#include "ScreenFixture.h"
#include "TableAway.h"
#include "TestDatabase.h"

#include "forms/MaskEdit.h"
#include "utils/ListPickDialog.h"

#include <QString>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace dgx::test {

class CriteriaTest : public ScreenTest {
protected:
    void SetUp() override;
    void TearDown() override;

    TestDatabase& Db();

    // The name of the control that holds the keyboard focus ("none" when no control of the
    // screen does), to compare with the control a check names.
    static std::string Focused(TfrmDevGerRel& f);
    // The screen as the active window again after a list dialog has closed.
    static void WindowBack(TfrmDevGerRel& f);
    // Puts the focus in the edit as a click would and types the UTF-8 text at its end.
    static void TypeInto(pf::TMaskEdit* edit, const std::string& utf8);
    // A Tab on the widget that has the focus.
    static void Tab();
    // A left click on a control's widget, as the user clicks a button or a radio.
    static void Click(pf::TControl* control);

    // How a call ended.
    struct Outcome {
        bool aborted = false;  // by the silent abort
        bool failed = false;   // by another exception
        std::string error;     // its message, UTF-8
    };
    static Outcome Run(const std::function<void()>& call);

    // Runs a check as a report action runs it and expects it to end by the silent abort after
    // showing message alone, with the focus then on focusOnFault; or, with message nullptr, to
    // return without a word and leave the focus on focusOnPass.
    void ExpectCheck(TfrmDevGerRel& f, const std::function<void()>& check, const char* message,
                     const char* focusOnFault, const char* focusOnPass);

    // Every list dialog shown from now on runs drive inside its own event loop; drive must close
    // it. ListsShown counts the dialogs shown.
    void DriveLists(std::function<void(pf::ListPickDialog&)> drive);
    int ListsShown() const { return listsShown_; }
    // Texts of a list dialog's column, by the header it shows (UTF-8), in the order of the list.
    static std::vector<std::string> Column(pf::ListPickDialog& d, const std::string& header);
    static void Choose(pf::ListPickDialog& d, int row);
    static void Mark(pf::ListPickDialog& d, const std::vector<int>& rows);

    // The messages a case expects: message alone, or none for nullptr.
    static std::vector<std::string> Said(const char* message);
    // Messages shown since the last call (UTF-8); forgets them.
    std::vector<std::string> NewMessages();

private:
    std::unique_ptr<TestDatabase> db_;
    int listsShown_ = 0;
    size_t messagesSeen_ = 0;
};

}  // namespace dgx::test
