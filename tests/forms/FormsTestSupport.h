#pragma once
#include "GuiTest.h"
#include "core/Cp1252.h"
#include "forms/Application.h"
#include "forms/DialogTestHooks.h"
#include "forms/Form.h"

#include <QApplication>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <string>
#include <vector>

namespace forms_test {

using dgx::test::GuiApp;
using dgx::test::WriteLayout;

// Types text as key presses, characters outside ASCII included (QTest::keyClicks takes ASCII only).
inline void TypeText(QWidget* widget, const QString& text)
{
    for (QChar ch : text)
        QTest::sendKeyEvent(QTest::Click, widget, static_cast<Qt::Key>(ch.toUpper().unicode()), QString(ch), Qt::NoModifier);
}

// A form whose layouts a test chooses and whose handlers log what they see, in order.
class LoggingForm : public pf::TForm {
public:
    static std::vector<std::string>& NextLayouts()
    {
        static std::vector<std::string> paths;
        return paths;
    }

    explicit LoggingForm(pf::TComponent* owner) : TForm(owner)
    {
        for (const std::string& p : NextLayouts()) AddLayout(p);
        auto named = [this](const char* event) {
            return [this, event](pf::TComponent* s) {
                log.push_back(std::string(event) + ":" + s->Name());
                if (auto it = actions.find(std::string(event) + ":" + s->Name()); it != actions.end()) it->second();
            };
        };
        Handlers().Add<pf::TNotifyEvent>("Exit", named("exit"));
        Handlers().Add<pf::TNotifyEvent>("Change", named("change"));
        Handlers().Add<pf::TNotifyEvent>("Click", named("click"));
        Handlers().Add<pf::TNotifyEvent>("Show", named("show"));
        Handlers().Add<pf::TNotifyEvent>("Create", named("create"));
        Handlers().Add<pf::TKeyEvent>("KeyDown", [this](pf::TComponent* s, std::uint16_t& key, pf::TShiftState shift) {
            log.push_back("key:" + s->Name() + ":" + std::to_string(key) + ":" + std::to_string(shift.Value()));
            if (swallowKeys) key = 0;
        });
        Handlers().Add<pf::TCloseEvent>("Close", [this](pf::TComponent* s, pf::TCloseAction& action) {
            log.push_back("close:" + s->Name());
            action = closeAction;
        });
    }

    template <class T>
    T* Find(const std::string& name) const
    {
        T* c = FindAs<T>(name);
        EXPECT_NE(c, nullptr) << name;
        return c;
    }

    std::vector<std::string> log;
    // What a handler does after logging, by "event:component".
    std::map<std::string, std::function<void()>> actions;
    bool swallowKeys = false;
    pf::TCloseAction closeAction = pf::TCloseAction::caHide;
};

// Each test starts with the application up, dialogs recorded and answered without showing, and
// ends with its forms gone.
class GuiTest : public dgx::test::GuiTest {
protected:
    void TearDown() override
    {
        pf::Application().DestroyForms();
        dgx::test::GuiTest::TearDown();
        LoggingForm::NextLayouts().clear();
    }

    LoggingForm* Create(const std::vector<std::string>& layouts)
    {
        LoggingForm::NextLayouts() = layouts;
        LoggingForm* form = nullptr;
        pf::Application().CreateForm(form);
        return form;
    }

    // Shows the form as the active window, the way a user sees it.
    static void ShowActive(pf::TForm* form)
    {
        form->Show();
        QApplication::setActiveWindow(form);
        ASSERT_TRUE(QTest::qWaitForWindowActive(form));
    }
};

}  // namespace forms_test
