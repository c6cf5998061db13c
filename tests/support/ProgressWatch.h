#pragma once
// Watches the report's progress window from the event loop, as the user sees it: which stages it
// showed, and a click on its Cancel button once a chosen stage shows (and a condition holds).
#include <QAbstractButton>
#include <QApplication>
#include <QProgressDialog>
#include <QTimer>

#include <functional>
#include <string>
#include <vector>

namespace dgx::test {

class ProgressWatch {
public:
    ProgressWatch()
    {
        timer_.setInterval(0);
        QObject::connect(&timer_, &QTimer::timeout, [this] { look(); });
        timer_.start();
    }

    // Clicks Cancel the first time a stage whose text holds stage (UTF-8) shows and when()
    // says so; once.
    void CancelAt(std::string stage, std::function<bool()> when = {})
    {
        cancelAt_ = std::move(stage);
        when_ = std::move(when);
        cancelled_ = false;
    }
    bool Cancelled() const { return cancelled_; }
    // The texts the window showed, in order, each once in a row (UTF-8).
    const std::vector<std::string>& Seen() const { return seen_; }
    bool Saw(const std::string& part) const
    {
        for (const std::string& s : seen_)
            if (s.find(part) != std::string::npos) return true;
        return false;
    }
    void Forget() { seen_.clear(); }

private:
    void look()
    {
        for (QWidget* w : QApplication::topLevelWidgets()) {
            auto* progress = qobject_cast<QProgressDialog*>(w);
            if (!progress || !progress->isVisible()) continue;
            const std::string text = progress->labelText().toStdString();
            if (seen_.empty() || seen_.back() != text) seen_.push_back(text);
            if (cancelAt_.empty() || text.find(cancelAt_) == std::string::npos || (when_ && !when_())) continue;
            cancelAt_.clear();
            cancelled_ = true;
            for (QAbstractButton* b : progress->findChildren<QAbstractButton*>())
                if (b->text() == QStringLiteral("Cancelar")) b->click();
        }
    }

    QTimer timer_;
    std::vector<std::string> seen_;
    std::string cancelAt_;
    std::function<bool()> when_;
    bool cancelled_ = false;
};

}  // namespace dgx::test
