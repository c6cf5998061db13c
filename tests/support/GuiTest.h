#pragma once
// What every GUI test program shares: its one application object and a fixture that records
// and answers every message box, so that no test waits for a user.
#include "LayoutFiles.h"
#include "forms/DialogTestHooks.h"

#include <QApplication>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace dgx::test {

// The one application object of a GUI test program (offscreen platform, set by the test runner).
inline QApplication& GuiApp()
{
    static int argc = 1;
    static char name[] = "dgx_gui_test";
    static char* argv[] = {name, nullptr};
    static QApplication* app = new QApplication(argc, argv);
    return *app;
}

class GuiTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        GuiApp();
        pf::DialogTestHooks::Record();
        pf::DialogTestHooks::AnswerAll(pf::DialogAnswer{pf::mrOk, {}, false});
    }
    void TearDown() override { pf::DialogTestHooks::Reset(); }

    static std::vector<std::string> ErrorsShown()
    {
        std::vector<std::string> texts;
        for (const auto& d : pf::DialogTestHooks::Shown())
            if (d.type == pf::TMsgDlgType::mtError) texts.push_back(d.text);
        return texts;
    }
};

}  // namespace dgx::test
