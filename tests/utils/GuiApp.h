#pragma once
#include "forms/DialogTestHooks.h"

#include <QApplication>

#include <gtest/gtest.h>

namespace utils_test {

// The one application object of a GUI test program (offscreen platform, set by the test runner).
inline QApplication& GuiApp()
{
    static int argc = 1;
    static char name[] = "test_utils_gui";
    static char* argv[] = {name, nullptr};
    static QApplication* app = new QApplication(argc, argv);
    return *app;
}

// Every message box is recorded and answered at once, so a test never waits for a user.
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

}  // namespace utils_test
