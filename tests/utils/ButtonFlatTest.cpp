// The flat button's menu: a plain click runs the button at once, a right-click or holding the
// button down opens the menu, and none of these takes the focus from the field the user is in.
#include "utils/ButtonFlat.h"

#include "GuiTest.h"
#include "forms/Edit.h"
#include "forms/Form.h"

#include <QContextMenuEvent>
#include <QMenu>
#include <QStyle>
#include <QTest>
#include <QTimer>

#include <functional>

namespace {

class ButtonFlatMenuTest : public dgx::test::GuiTest {
protected:
    void SetUp() override
    {
        GuiTest::SetUp();
        form_ = new pf::TForm;
        edit_ = new pf::TEdit(form_);
        edit_->SetParent(form_);
        edit_->SetBounds(10, 10, 60, 21);
        edit_->OnExit = [this](pf::TComponent*) { ++exits_; };
        button_ = new pf::TButtonFlat(form_);
        button_->SetParent(form_);
        button_->SetBounds(80, 10, 25, 25);
        button_->OnClick = [this](pf::TComponent*) { ++clicks_; };
        menu_ = new QMenu(button_);
        menu_->addAction(QStringLiteral("Outro"));
        QObject::connect(menu_, &QMenu::aboutToShow, menu_, [this] { ++menus_; });
        button_->SetDropDownMenu(menu_);
        form_->Show();
        QApplication::setActiveWindow(form_);
        ASSERT_TRUE(QTest::qWaitForWindowActive(form_));
        edit_->SetFocus();
        ASSERT_EQ(QApplication::focusWidget(), edit_);
    }
    void TearDown() override
    {
        delete form_;
        GuiTest::TearDown();
    }
    // Closes the menu once it shows, as a user who changed their mind would.
    void closeMenuWhenShown()
    {
        QTimer::singleShot(20, menu_, [this] {
            if (menu_->isVisible()) menu_->close();
            else closeMenuWhenShown();
        });
    }

    pf::TForm* form_ = nullptr;
    pf::TEdit* edit_ = nullptr;
    pf::TButtonFlat* button_ = nullptr;
    QMenu* menu_ = nullptr;
    int clicks_ = 0, menus_ = 0, exits_ = 0;
};

TEST_F(ButtonFlatMenuTest, AClickRunsTheButtonTheMenuOpensOnRightClickOrHoldAndTheFocusStays)
{
    const QPoint centre = button_->rect().center();
    struct Case {
        const char* how;
        std::function<void()> act;
        int clicks, menus;
    };
    const Case cases[] = {
        {"click", [&] { QTest::mouseClick(button_, Qt::LeftButton, {}, centre); }, 1, 0},
        {"right-click",
         [&] {
             QContextMenuEvent event(QContextMenuEvent::Mouse, centre, button_->mapToGlobal(centre));
             QApplication::sendEvent(button_, &event);
             EXPECT_TRUE(menu_->isVisible());
             // Below the button, not over it.
             EXPECT_GE(menu_->geometry().top(), button_->mapToGlobal(QPoint(0, button_->height())).y() - 1);
             menu_->close();
         },
         0, 1},
        {"hold",
         [&] {
             closeMenuWhenShown();
             QTest::mousePress(button_, Qt::LeftButton, {}, centre);
             QTest::qWait(button_->style()->styleHint(QStyle::SH_ToolButton_PopupDelay, nullptr, button_) + 300);
             QTest::mouseRelease(button_, Qt::LeftButton, {}, centre);
         },
         0, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.how);
        clicks_ = menus_ = 0;
        c.act();
        EXPECT_EQ(clicks_, c.clicks);
        EXPECT_EQ(menus_, c.menus);
        EXPECT_FALSE(menu_->isVisible());
        // The form's focus is where it was and no exit handler ran. (Which window is active once a
        // menu closes is the window system's: the offscreen one activates the menu itself.)
        EXPECT_EQ(form_->focusWidget(), edit_);
        EXPECT_EQ(exits_, 0);
    }
}

TEST_F(ButtonFlatMenuTest, ADisabledButtonOpensNoMenu)
{
    button_->SetEnabled(false);
    const QPoint centre = button_->rect().center();
    QContextMenuEvent event(QContextMenuEvent::Mouse, centre, button_->mapToGlobal(centre));
    QApplication::sendEvent(button_, &event);
    EXPECT_FALSE(menu_->isVisible());
    EXPECT_EQ(menus_, 0);
}

}  // namespace
