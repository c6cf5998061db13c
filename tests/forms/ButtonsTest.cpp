// Radio groups, flat buttons with their glyphs, and key-down codes.
#include "FormsTestSupport.h"
#include "StandardLayout.h"

#include "core/Exceptions.h"
#include "forms/Edit.h"
#include "forms/ImageFiles.h"
#include "forms/KeyCodes.h"
#include "forms/RadioButton.h"
#include "forms/SpeedButton.h"

#include <QAccessible>
#include <QDateTime>
#include <QFile>
#include <QIcon>
#include <QImage>
#include <QLineEdit>
#include <QShortcut>

#include <optional>

using namespace forms_test;

namespace {

class ButtonsTest : public GuiTest {
protected:
    void SetUp() override
    {
        GuiTest::SetUp();
        form = Create({WriteLayout("buttons.json", StandardLayout())});
        ASSERT_NE(form, nullptr);
        rdbT = form->Find<pf::TRadioButton>("rdbT");
        rdbL = form->Find<pf::TRadioButton>("rdbL");
        sbt = form->Find<pf::TSpeedButton>("sbt");
        ShowActive(form);
        form->log.clear();
    }

    // Qt takes a click on a radio only over its indicator and caption.
    static void ClickRadio(pf::TRadioButton* r) { QTest::mouseClick(r->Widget(), Qt::LeftButton, {}, QPoint(6, r->Height() / 2)); }

    LoggingForm* form = nullptr;
    pf::TRadioButton* rdbT = nullptr;
    pf::TRadioButton* rdbL = nullptr;
    pf::TSpeedButton* sbt = nullptr;
};

TEST_F(ButtonsTest, RadioClickRunsOnceTheGroupHasItsNewChoice)
{
    bool otherClearedFirst = false;
    form->actions["click:rdbL"] = [&] { otherClearedFirst = rdbL->Checked() && !rdbT->Checked(); };
    ClickRadio(rdbL);
    EXPECT_TRUE(otherClearedFirst);
    EXPECT_EQ(form->log, (std::vector<std::string>{"exit:medA", "click:rdbL"}));
    // The checked radio is the group's tab stop.
    EXPECT_TRUE(rdbL->TabStop());
    EXPECT_FALSE(rdbT->TabStop());
}

TEST_F(ButtonsTest, CheckingByProgramRunsTheClickButNotForTheCheckedRadio)
{
    rdbT->SetChecked(true);
    EXPECT_TRUE(form->log.empty());
    rdbL->SetChecked(true);
    EXPECT_EQ(form->log, (std::vector<std::string>{"click:rdbL"}));
    EXPECT_FALSE(rdbT->Checked());
    // A click on the radio already checked changes nothing and runs nothing.
    rdbL->SetFocus();
    form->log.clear();
    ClickRadio(rdbL);
    EXPECT_TRUE(form->log.empty());
    // The program may leave the group with no choice at all.
    rdbL->SetChecked(false);
    EXPECT_FALSE(rdbL->Checked());
    EXPECT_FALSE(rdbT->Checked());
}

TEST_F(ButtonsTest, KeyDownGetsWindowsCodesAndTheShiftState)
{
    rdbL->SetChecked(true);
    rdbL->SetFocus();
    form->log.clear();
    QTest::keyClick(rdbL->Widget(), Qt::Key_F9);
    QTest::keyClick(rdbL->Widget(), Qt::Key_F9, Qt::ShiftModifier | Qt::ControlModifier);
    QTest::keyClick(rdbL->Widget(), Qt::Key_A, Qt::AltModifier);
    QTest::keyClick(rdbL->Widget(), Qt::Key_Return);
    const auto bits = [](pf::TShiftState s) { return std::to_string(s.Value()); };
    // The modifier keys are key-downs of their own, as they are on Windows.
    EXPECT_EQ(form->log, (std::vector<std::string>{"key:rdbL:120:0", "key:rdbL:16:" + bits(pf::ssShift),
                                                   "key:rdbL:17:" + bits({pf::ssShift, pf::ssCtrl}),
                                                   "key:rdbL:120:" + bits({pf::ssShift, pf::ssCtrl}),
                                                   "key:rdbL:18:" + bits(pf::ssAlt), "key:rdbL:65:" + bits(pf::ssAlt),
                                                   "key:rdbL:13:0"}));
    EXPECT_EQ(pf::VK_F9, 120);
}

TEST_F(ButtonsTest, SwallowedKeyDoesNotReachTheControl)
{
    rdbT->OnKeyDown = form->Handlers().Find<pf::TKeyEvent>("KeyDown");
    rdbT->SetFocus();
    form->swallowKeys = true;
    QTest::keyClick(rdbT->Widget(), Qt::Key_Down);
    EXPECT_TRUE(rdbT->Checked()) << "the arrow would have moved the choice";
    EXPECT_FALSE(rdbL->Checked());
    form->swallowKeys = false;
    QTest::keyClick(rdbT->Widget(), Qt::Key_Down);
    EXPECT_TRUE(rdbL->Checked());
}

TEST_F(ButtonsTest, ClickByProgramRunsOnClickAndPassesExceptionsOn)
{
    sbt->Click();
    EXPECT_EQ(form->log, std::vector<std::string>{"click:sbt"});
    form->actions["click:sbt"] = [] { throw pf::Exception("falhou"); };
    EXPECT_THROW(sbt->Click(), pf::Exception);
    // A user's click goes through the dispatcher: reported, never into Qt's event loop.
    QTest::mouseClick(sbt->Widget(), Qt::LeftButton);
    ASSERT_EQ(pf::DialogTestHooks::Shown().size(), 1u);
    EXPECT_EQ(pf::DialogTestHooks::Shown()[0].text, "falhou");
    // A disabled button does what a user's click on it would: nothing.
    form->log.clear();
    sbt->SetEnabled(false);
    sbt->Click();
    EXPECT_TRUE(form->log.empty());
}

TEST_F(ButtonsTest, AFlatButtonIsNamedByItsHintAndItsKeysFollowTheHintInItsTooltip)
{
    auto name = [this] { return QAccessible::queryAccessibleInterface(sbt->Widget())->text(QAccessible::Name); };
    EXPECT_EQ(name(), "Pesquisar");
    EXPECT_EQ(QAccessible::queryAccessibleInterface(sbt->Widget())->text(QAccessible::Description), "sbt");
    sbt->SetHint("Procurar");
    EXPECT_EQ(name(), "Procurar");
    sbt->SetAccessibleName("Pesquisar clientes");
    sbt->SetHint("Pesquisar");
    EXPECT_EQ(name(), "Pesquisar clientes") << "a name of its own wins over the hint";

    EXPECT_EQ(sbt->Widget()->toolTip(), "Pesquisar");
    sbt->SetShortcutText("F3");
    EXPECT_EQ(sbt->Widget()->toolTip(), "Pesquisar (F3)");
    sbt->SetShowHint(false);
    EXPECT_EQ(sbt->Widget()->toolTip(), "") << "no hint shown, no keys either";
}

TEST_F(ButtonsTest, AKeyTheWindowBindsWinsOverAFieldsOwnUseOfIt)
{
    // A field takes Home (and, on some desktops, Ctrl+E) to move its cursor; End, bound by
    // nobody, still moves it.
    int runs = 0;
    QObject::connect(new QShortcut(QKeySequence(Qt::Key_Home), form), &QShortcut::activated, [&] { ++runs; });
    auto* edit = form->Find<pf::TEdit>("edtB");
    edit->SetText("abc");
    edit->SetFocus();
    auto* line = static_cast<QLineEdit*>(edit->Widget());
    line->setCursorPosition(1);
    QTest::keyClick(line, Qt::Key_Home);
    EXPECT_EQ(runs, 1);
    EXPECT_EQ(line->cursorPosition(), 1);
    QTest::keyClick(line, Qt::Key_End);
    EXPECT_EQ(line->cursorPosition(), 3);
    EXPECT_EQ(runs, 1);
}

TEST_F(ButtonsTest, SilentAbortInAClickShowsNothing)
{
    form->actions["click:sbt"] = [] { pf::Abort(); };
    QTest::mouseClick(sbt->Widget(), Qt::LeftButton);
    EXPECT_TRUE(pf::DialogTestHooks::Shown().empty());
}

TEST_F(ButtonsTest, GlyphHoldsNormalAndDisabledImagesWithTransparentBackground)
{
    QImage image(32, 16, QImage::Format_RGB32);
    image.fill(QColor(128, 128, 0));
    for (int x = 4; x < 12; ++x) image.setPixelColor(x, 8, Qt::yellow);
    for (int x = 20; x < 28; ++x) image.setPixelColor(x, 8, Qt::gray);
    const std::string path = WriteLayout("glyph.png", "");
    ASSERT_TRUE(image.save(QString::fromStdString(path), "PNG"));
    sbt->SetNumGlyphs(2);
    sbt->SetGlyph(path);
    const QImage normal = sbt->icon().pixmap(QSize(16, 16), QIcon::Normal).toImage();
    const QImage disabled = sbt->icon().pixmap(QSize(16, 16), QIcon::Disabled).toImage();
    ASSERT_EQ(normal.size(), QSize(16, 16));
    EXPECT_EQ(normal.pixelColor(0, 15).alpha(), 0);
    EXPECT_EQ(normal.pixelColor(6, 8), QColor(Qt::yellow));
    EXPECT_EQ(disabled.pixelColor(6, 8), QColor(Qt::gray));
    EXPECT_THROW(sbt->SetGlyph("/nao/existe.png"), pf::Exception);
}

// Buttons share the cut glyphs: a changed image file or another glyph count must still show
// the image and count the button now has.
TEST_F(ButtonsTest, GlyphFollowsAChangedFileAndCount)
{
    const std::string path = WriteLayout("shared.png", "");
    const QDateTime written = QDateTime::currentDateTime().addDays(-1);
    auto paint = [&](QColor left, QColor right, int secondsLater) {
        QImage image(32, 16, QImage::Format_RGB32);
        image.fill(QColor(128, 128, 0));
        for (int x = 4; x < 12; ++x) image.setPixelColor(x, 8, left);
        for (int x = 20; x < 28; ++x) image.setPixelColor(x, 8, right);
        ASSERT_TRUE(image.save(QString::fromStdString(path), "PNG"));
        QFile f(QString::fromStdString(path));
        ASSERT_TRUE(f.open(QIODevice::ReadWrite));
        ASSERT_TRUE(f.setFileTime(written.addSecs(secondsLater), QFileDevice::FileModificationTime));
    };
    struct Case {
        QColor left, right;
        int count;
        int secondsLater;
        QSize iconSize;
    };
    const Case cases[] = {
        {Qt::yellow, Qt::gray, 2, 0, {16, 16}},
        {Qt::yellow, Qt::gray, 1, 0, {32, 16}},  // the same file cut another way
        {Qt::red, Qt::blue, 2, 60, {16, 16}},    // the file changed
        {Qt::red, Qt::blue, 2, 60, {16, 16}},    // and read again from what is kept
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.left.name().toStdString() + " " + std::to_string(c.count));
        paint(c.left, c.right, c.secondsLater);
        pf::TSpeedButton other(form);  // a second button of the same glyph
        for (pf::TSpeedButton* b : {sbt, &other}) {
            b->SetNumGlyphs(c.count);
            b->SetGlyph(path);
            EXPECT_EQ(b->iconSize(), c.iconSize);
            const QImage normal = b->icon().pixmap(c.iconSize, QIcon::Normal).toImage();
            EXPECT_EQ(normal.pixelColor(6, 8), c.left);
            if (c.count == 2) {
                EXPECT_EQ(b->icon().pixmap(c.iconSize, QIcon::Disabled).toImage().pixelColor(6, 8), c.right);
            }
        }
    }
}

// Images are kept between readings: a file changed since, or one changed just now (whose
// stamp may not show a second change), must give its current picture.
using ReadImageTest = GuiTest;

TEST_F(ReadImageTest, GivesTheFilesCurrentPicture)
{
    const std::string path = WriteLayout("picture.png", "");
    auto paint = [&](QColor colour, std::optional<int> hoursAgo) {
        QImage image(8, 8, QImage::Format_RGB32);
        image.fill(colour);
        ASSERT_TRUE(image.save(QString::fromStdString(path), "PNG"));
        if (!hoursAgo) return;
        QFile f(QString::fromStdString(path));
        ASSERT_TRUE(f.open(QIODevice::ReadWrite));
        ASSERT_TRUE(f.setFileTime(QDateTime::currentDateTime().addSecs(-3600 * *hoursAgo),
                                  QFileDevice::FileModificationTime));
    };
    struct Case {
        QColor colour;
        std::optional<int> hoursAgo;  // none: written just now
    };
    const Case cases[] = {{Qt::red, 5}, {Qt::red, 5}, {Qt::blue, 4}, {Qt::green, std::nullopt}, {Qt::yellow, std::nullopt}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.colour.name().toStdString());
        paint(c.colour, c.hoursAgo);
        EXPECT_EQ(pf::ReadImage(path).toImage().pixelColor(4, 4), c.colour);
        EXPECT_EQ(pf::ReadImage(path).toImage().pixelColor(4, 4), c.colour);
    }
    // An unchanged file gives the same image again.
    paint(Qt::cyan, 3);
    EXPECT_EQ(pf::ReadImage(path).cacheKey(), pf::ReadImage(path).cacheKey());
    EXPECT_TRUE(pf::ReadImage("/nao/existe.png").isNull());
    EXPECT_TRUE(pf::ReadImage(":/nao/existe.png").isNull());
}

// A picture in a format Qt reads itself is read without loading Qt's image plugins (which load
// JPEG, GIF, ICO and SVG readers at a screen's opening); one whose name lies is still read.
// The files are copied, not written: writing an image loads the plugins.
TEST_F(ReadImageTest, ReadsByItsNameWithoutLoadingImagePlugins)
{
    const auto pluginsMapped = [] {
        QFile maps(QStringLiteral("/proc/self/maps"));
        return maps.open(QIODevice::ReadOnly) && maps.readAll().contains("/imageformats/");
    };
    const QString glyph = QStringLiteral(DGX_SOURCE_DIR "/Cli_dgx51200/screen/glyphs/pesquisa.png");
    const std::string named = WriteLayout("named.png", ""), lying = WriteLayout("lying.bmp", "");
    for (const std::string& path : {named, lying}) {
        QFile::remove(QString::fromStdString(path));
        ASSERT_TRUE(QFile::copy(glyph, QString::fromStdString(path)));
    }
    // CTest runs each test in a process of its own; in one process with others they may be in.
    if (pluginsMapped()) GTEST_SKIP() << "an earlier test of this process loaded the image plugins";
    const QImage read = pf::ReadImage(named).toImage();
    ASSERT_FALSE(read.isNull());
    EXPECT_FALSE(pluginsMapped()) << "reading a PNG by its name loaded the image plugins";
    EXPECT_EQ(pf::ReadImage(lying).toImage(), read);
}

}  // namespace
