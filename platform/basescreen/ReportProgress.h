#pragma once
#include <QProgressDialog>

#include <string>

namespace pf {

// The modal progress window of a report action. While it shows, the screen under it takes no
// input; its Cancel button ends the action between two steps.
class ReportProgress {
public:
    ReportProgress(QWidget* parent, const std::string& title);

    // Shows what is being done and lets the window paint, e.g. before a blocking server call.
    void Say(const std::string& text);
    // done of total; false once the user has cancelled.
    bool Step(std::size_t done, std::size_t total);
    bool Cancelled() const { return dialog_.wasCanceled(); }
    void Close() { dialog_.reset(); dialog_.hide(); }

private:
    QProgressDialog dialog_;
};

}  // namespace pf
