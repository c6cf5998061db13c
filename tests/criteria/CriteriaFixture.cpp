/*
 * Sends synthetic keys and clicks to the screen's real widgets, answers list dialogs from a hook
 * while they are open, and sorts how a call ended into abort, failure or plain return. The base
 * fixture's messages pile up over a test, and a mark of how many were read lets a case discard the
 * old ones first and collect its own afterwards. Focus is read only after the screen is the active
 * window again, since Qt reports no focus widget for an inactive application.
 */
#include "CriteriaFixture.h"

#include "core/Cp1252.h"
#include "core/Exceptions.h"

#include <QAbstractItemModel>
#include <QApplication>
#include <QPushButton>
#include <QTableView>
#include <QTest>

namespace dgx::test {

void CriteriaTest::SetUp()
{
    ScreenTest::SetUp();
    messagesSeen_ = 0;
}

void CriteriaTest::TearDown()
{
    // The hook is static and its lambda holds this fixture, so left in place it would call into a
    // destroyed object when a later test opens a list.
    pf::ListPickDialog::SetShownHook(nullptr);
    db_.reset();
    ScreenTest::TearDown();
}

TestDatabase& CriteriaTest::Db()
{
    if (!db_) db_ = std::make_unique<TestDatabase>(Server().DatabasePath());
    return *db_;
}

std::string CriteriaTest::Focused(TfrmDevGerRel& f)
{
    WindowBack(f);
    QWidget* focus = QApplication::focusWidget();
    // A composite control may keep the focus in a child widget, hence the ancestor test. Focus on
    // a control outside this list, such as the branch search button, also gives "none".
    for (pf::TControl* c : std::initializer_list<pf::TControl*>{
             f.medCdFilial, f.medIniNrOrca, f.medFinNrOrca, f.depIniDtExp, f.depFinDtExp, f.rdbTClie, f.rdbLClie,
             f.rdbTDep, f.rdbLDep})
        if (focus && (focus == c->Widget() || c->Widget()->isAncestorOf(focus))) return c->Name();
    return "none";
}

void CriteriaTest::WindowBack(TfrmDevGerRel& f)
{
    for (int i = 0; i < 20 && !f.Widget()->isActiveWindow(); ++i) QTest::qWait(5);
    // The offscreen platform has no window manager to activate the screen again once a list
    // dialog has gone; do what one would.
    if (!f.Widget()->isActiveWindow()) QApplication::setActiveWindow(f.Widget());
}

void CriteriaTest::TypeInto(pf::TMaskEdit* edit, const std::string& utf8)
{
    edit->SetFocus();
    edit->Widget()->setFocus();
    // An empty mask edit takes typing at its first place only.
    QTest::keyClick(edit->Widget(), edit->Text().empty() ? Qt::Key_Home : Qt::Key_End);
    QTest::keyClicks(edit->Widget(), QString::fromStdString(utf8));
}

void CriteriaTest::Tab() { QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab); }

void CriteriaTest::Click(pf::TControl* control)
{
    QWidget* w = control->Widget();
    // Near the left edge: a radio button's indicator is there.
    QTest::mouseClick(w, Qt::LeftButton, {}, QPoint(std::min(6, w->width() / 2), w->height() / 2));
}

CriteriaTest::Outcome CriteriaTest::Run(const std::function<void()>& call)
{
    Outcome out;
    // Only exceptions derived from std::exception are recorded as failures; one of another type
    // passes through to the caller.
    try {
        call();
    } catch (const pf::EAbort&) {
        out.aborted = true;
    } catch (const std::exception& e) {
        out.failed = true;
        out.error = pf::toUtf8(e.what());
    }
    return out;
}

void CriteriaTest::ExpectCheck(TfrmDevGerRel& f, const std::function<void()>& check, const char* message,
                               const char* focusOnFault, const char* focusOnPass)
{
    NewMessages();
    const Outcome out = Run(check);
    EXPECT_FALSE(out.failed) << out.error;
    EXPECT_EQ(out.aborted, message != nullptr);
    EXPECT_EQ(NewMessages(), Said(message));
    EXPECT_EQ(Focused(f), message ? focusOnFault : focusOnPass);
}

void CriteriaTest::DriveLists(std::function<void(pf::ListPickDialog&)> drive)
{
    // The hook outlives this call, so it keeps its own copy of drive; whatever drive captured by
    // reference must live as long.
    pf::ListPickDialog::SetShownHook([this, drive](pf::ListPickDialog& d) {
        ++listsShown_;
        drive(d);
    });
}

std::vector<std::string> CriteriaTest::Column(pf::ListPickDialog& d, const std::string& header)
{
    const QAbstractItemModel& m = d.Model();
    int column = -1;
    for (int c = 0; c < m.columnCount(); ++c)
        if (m.headerData(c, Qt::Horizontal, Qt::DisplayRole).toString() == QString::fromStdString(header)) column = c;
    std::vector<std::string> texts;
    // An unknown header gives an empty vector rather than a failure here, so the caller's
    // comparison has to catch it.
    if (column < 0) return texts;
    for (int r = 0; r < m.rowCount(); ++r) texts.push_back(m.index(r, column).data(Qt::DisplayRole).toString().toStdString());
    return texts;
}

void CriteriaTest::Choose(pf::ListPickDialog& d, int row)
{
    d.SetCurrentRow(row);
    d.OkButton()->click();
}

void CriteriaTest::Mark(pf::ListPickDialog& d, const std::vector<int>& rows)
{
    for (int r : rows) d.Model().SetMarked(r, true);
    d.OkButton()->click();
}

std::vector<std::string> CriteriaTest::Said(const char* message)
{
    return message ? std::vector<std::string>{message} : std::vector<std::string>{};
}

std::vector<std::string> CriteriaTest::NewMessages()
{
    const auto all = Messages();
    // With 3 messages seen and 5 in all, the last two are returned. The min keeps the start within
    // the vector if the list has become shorter than the mark.
    std::vector<std::string> fresh(all.begin() + static_cast<long>(std::min(messagesSeen_, all.size())), all.end());
    messagesSeen_ = all.size();
    return fresh;
}

}  // namespace dgx::test
