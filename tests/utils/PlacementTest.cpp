// Where the screens and their lists open on a desktop smaller than their layouts were made for:
// a 1280×900 screen at twice the scale, which leaves 640×450 to place windows in.
#include "ListFixture.h"
#include "LayoutFiles.h"
#include "components/Layout.h"
#include "forms/Form.h"
#include "forms/WindowPlacement.h"
#include "utils/DatasetListSource.h"
#include "utils/ListPickDialog.h"

#include <QGuiApplication>
#include <QScreen>
#include <QTest>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <unistd.h>

namespace {

// The platform reads its screens as the application object is made, before any test runs.
const std::string kScreens = [] {
    const std::string path = "/tmp/dgx_placement_screens_" + std::to_string(getpid()) + ".json";
    std::ofstream(path) << R"({"screens": [{"name": "small", "x": 0, "y": 0, "width": 1280, "height": 900,
                               "logicalDpi": 96, "logicalBaseDpi": 96, "dpr": 1}]})";
    qputenv("QT_QPA_PLATFORM", QByteArray("offscreen:configfile=") + path.c_str());
    qputenv("QT_SCALE_FACTOR", "2");
    std::atexit([] { std::remove(("/tmp/dgx_placement_screens_" + std::to_string(getpid()) + ".json").c_str()); });
    return path;
}();

class PlacementTest : public utils_test::ListTest {
protected:
    static QRect room() { return QGuiApplication::primaryScreen()->availableGeometry(); }
    static void expectCentred(const QWidget& w)
    {
        EXPECT_TRUE(room().contains(w.frameGeometry())) << "on the screen";
        EXPECT_NEAR(w.frameGeometry().center().x(), room().center().x(), 1);
        EXPECT_NEAR(w.frameGeometry().center().y(), room().center().y(), 1);
    }
};

TEST_F(PlacementTest, AFormKeepsItsPlaceWhereItFitsAndIsCentredOnItsScreenWhereItDoesNot)
{
    ASSERT_EQ(room().size(), QSize(640, 450)) << "the small screen at twice the scale";
    struct Case {
        int left, top;
        bool keeps;
    };
    // The screen's own place, then one where it fits, then one off every screen.
    for (const Case& c : {Case{335, 246, false}, Case{10, 20, true}, Case{2000, 1500, false}}) {
        SCOPED_TRACE(std::to_string(c.left) + "," + std::to_string(c.top));
        const std::string layout = dgx::test::WriteLayout(
            R"({"object": "frm", "Caption": "Devolução", "BorderStyle": "bsSingle", "Left": )" +
            std::to_string(c.left) + R"(, "Top": )" + std::to_string(c.top) +
            R"(, "ClientWidth": 399, "ClientHeight": 260})");
        pf::TForm form;
        pf::LoadLayouts(form, {layout});
        form.Show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
        EXPECT_EQ(form.size(), QSize(399, 260)) << "the form keeps its size";
        if (c.keeps) EXPECT_EQ(form.geometry().topLeft(), QPoint(c.left, c.top));
        else expectCentred(form);
    }
}

TEST_F(PlacementTest, AListOpensWholeOnTheScreenAndAWindowLargerThanTheScreenIsShrunkToIt)
{
    Load({{"0001", "", "Matriz", "J"}});
    pf::DatasetListSource source(*dataSet_, std::string());
    pf::ListPickDialog list(source, pf::ListPickDialog::Mode::Single, QStringLiteral("Pesquisa"), nullptr);
    list.move(500, 400);
    list.show();
    EXPECT_TRUE(room().contains(list.frameGeometry()));
    list.hide();

    QWidget large;
    large.resize(900, 760);  // the preview's size
    large.move(100, 100);
    pf::KeepOnScreen(large);
    EXPECT_TRUE(room().contains(large.frameGeometry()));
    EXPECT_EQ(large.size(), room().size());
}

}  // namespace
