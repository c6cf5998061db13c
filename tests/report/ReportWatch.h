#pragma once
// What the base screen's report actions do on a screen: each parameter list the report
// component built, as the screen's handler left it (also when the handler failed), and each
// report window or printer dialog an action opened, answered here instead of by a user.
#include "TfrmDevGerRel.h"

#include "basescreen/ReportDialogs.h"
#include "printing/PrintDialog.h"
#include "reportkit/Params.h"

#include <string>
#include <vector>

namespace dgx::test {

class ReportWatch {
public:
    explicit ReportWatch(Cli_dgx51200::TfrmDevGerRel& form);
    ~ReportWatch();
    ReportWatch(const ReportWatch&) = delete;
    ReportWatch& operator=(const ReportWatch&) = delete;

    struct Request {
        pf::TParams params;
        bool flag = false;  // the event's Boolean as the handler gave it back
        bool failed = false;
    };
    std::vector<Request> requests;
    // "Visualizar: ...", "Editar relatório: ..." (UTF-8) for the report windows; "printer" and
    // "printer setup" for the printer dialog, which is always cancelled.
    std::vector<std::string> opened;
    // The Boolean handed to the screen's handler.
    bool flagIn = false;

    void Forget()
    {
        requests.clear();
        opened.clear();
    }

private:
    Cli_dgx51200::TfrmDevGerRel& form_;
    pf::TGetQueryParamsEvent original_;
    pf::ReportWindowHook oldWindowHook_;
    pf::PrintDialogHook oldPrintHook_;
};

}  // namespace dgx::test
