/*
 * Sits between the screen and its report component while it lives. Its handler forwards to the
 * screen's own and records the outcome, and its two hooks note which window or print dialog would
 * open and decline it. The destructor puts the previous handlers back, so the form must outlive
 * it.
 */
#include "ReportWatch.h"

#include <QDialog>

namespace dgx::test {

ReportWatch::ReportWatch(Cli_dgx51200::TfrmDevGerRel& form) : form_(form), original_(form.rpddPadrao->BeforeGetQueryParams)
{
    form_.rpddPadrao->BeforeGetQueryParams = [this](pf::TParams& params, bool& cancel) {
        // The screen's handler gets the test's Boolean; the action itself goes on as it would.
        bool flag = flagIn;
        try {
            original_(params, flag);
        } catch (...) {
            requests.push_back({params, flag, true});
            // Rethrown so that the action fails as it would unwatched.
            throw;
        }
        requests.push_back({params, flag, false});
        (void)cancel;
    };
    oldWindowHook_ = pf::SetReportWindowHook([this](QDialog& window) {
        opened.push_back(window.windowTitle().toStdString());
        return int(QDialog::Rejected);
    });
    oldPrintHook_ = pf::SetPrintDialogHook([this](QPrinter&, bool setupOnly) {
        opened.push_back(setupOnly ? "printer setup" : "printer");
        return false;
    });
}

ReportWatch::~ReportWatch()
{
    form_.rpddPadrao->BeforeGetQueryParams = original_;
    pf::SetReportWindowHook(oldWindowHook_);
    pf::SetPrintDialogHook(oldPrintHook_);
}

}  // namespace dgx::test
