#pragma once
#include "BatchOptions.h"

#include "basescreen/ReportFileExport.h"

#include <QObject>
#include <QPointer>
#include <QTimer>

#include <memory>
#include <string>

namespace pf {
class TfrmDadosGerRel;
}

namespace dgx::host {

// Drives the report screen that the package's IniProc opens as a user would, once it waits
// for input: writes each criterion into its control and leaves it (so that its exit handler
// fits and looks it up), chooses "Lista" and picks the codes in the list the screen opens, then
// clicks the preview button with the file as the base screen's preview target, and closes the
// screen. Every message the screen would show goes to standard error instead, prefixed with
// the option or file key of the field at fault; the first error decides the exit code.
class BatchRun : public QObject {
public:
    explicit BatchRun(BatchRequest request);
    ~BatchRun() override;

    // 0 when the file was written; 2 a criterion refused; 3 the package, the server, the
    // definition or the file failed.
    int ExitCode() const;
    // Tells standard output what was written; call once IniProc has returned with ExitCode 0.
    void ReportWritten() const;
    // A failure outside the screen (the package's entry itself).
    void Fail(int code, const std::string& utf8);

private:
    enum class Phase { Entering, Criteria, Report, Done };
    void poll();
    // Closes a window no one can answer (one the batch run does not drive), and fails the run.
    void closeUnexpectedWindow();
    void drive(pf::TfrmDadosGerRel& form);
    void writeCriteria(pf::TfrmDadosGerRel& form);
    void pickCodes(pf::TfrmDadosGerRel& form, const std::string& key, const std::string& searchButton);
    void message(bool error, const std::string& cp1252);
    // The form's control of that name and kind; nullptr, told, when the screen has none.
    template <class Control>
    Control* control(pf::TfrmDadosGerRel& form, const std::string& name);
    std::string keyOfActiveControl(pf::TfrmDadosGerRel& form) const;

    BatchRequest request_;
    pf::ReportFileExport target_;
    QTimer timer_;
    QTimer guard_;
    Phase phase_ = Phase::Entering;
    // The screen goes with the forms the host destroys before this run ends.
    QPointer<pf::TfrmDadosGerRel> form_;
    int code_ = 0;
};

}  // namespace dgx::host
