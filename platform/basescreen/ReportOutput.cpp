#include "basescreen/ReportOutput.h"

#include "basescreen/ReportProgress.h"
#include "core/Cp1252.h"
#include "core/Exceptions.h"
#include "reportkit/ReportCsv.h"
#include "reportkit/ReportDocument.h"
#include "reportkit/ReportXlsx.h"
#include "reportkit/TargetFile.h"

#include <QFile>
#include <QPdfWriter>
#include <QThread>

#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

namespace pf {
namespace {

// Rows laid out between two looks at the progress window: a step takes a few milliseconds.
constexpr std::size_t kLayoutStep = 4000;

XlsxPackingHook& packingHook()
{
    static XlsxPackingHook hook;
    return hook;
}

// Threads left to finish on their own. The last resort, at the library's unloading, waits too.
class BackgroundThreads {
public:
    ~BackgroundThreads() { WaitAll(); }
    void Keep(std::unique_ptr<QThread> thread)
    {
        const std::lock_guard lock(mutex_);
        std::erase_if(threads_, [](const std::unique_ptr<QThread>& t) { return t->isFinished(); });
        threads_.push_back(std::move(thread));
    }
    void WaitAll()
    {
        std::vector<std::unique_ptr<QThread>> left;
        {
            const std::lock_guard lock(mutex_);
            left.swap(threads_);
        }
        for (const auto& t : left) t->wait();
    }

private:
    std::mutex mutex_;
    std::vector<std::unique_ptr<QThread>> threads_;
};

BackgroundThreads& backgroundThreads()
{
    static BackgroundThreads threads;
    return threads;
}

// An XLSX export on its worker thread, and what the window and the worker tell each other.
class XlsxJob {
public:
    XlsxJob(const ReportDocument& document, const std::string& path)
        : file_(document.Rows(), document.Header(), path), total_(document.RowCount()), hook_(packingHook())
    {
    }

    void Run()
    {
        try {
            const bool complete = file_.WriteCells([this](std::size_t done, std::size_t) {
                written_ = done;
                return !stop_;
            });
            // Whether it packs is settled together with the end of the rows, so that a cancel
            // knows which of the two it meets.
            if (!leaveRows(complete)) return;
            if (hook_) hook_();
            file_.Pack([this] {
                const std::lock_guard lock(mutex_);
                kept_ = !stop_;
                return kept_;
            });
        } catch (const std::exception& e) {
            const std::lock_guard lock(mutex_);
            failure_ = e.what();
        }
        leaveRows(false);
    }

    // Asks the worker to stop and waits until it reads the rows no more (at most a few hundred
    // rows). True when it had already kept the whole file: then there is nothing to cancel.
    bool Stop()
    {
        std::unique_lock lock(mutex_);
        stop_ = true;
        rowsLeft_.wait(lock, [this] { return !readingRows_; });
        return kept_;
    }

    std::pair<std::size_t, std::size_t> Progress() const { return {written_.load(), total_}; }
    bool Packing() const { return packing_; }
    std::optional<std::string> Failure() const
    {
        const std::lock_guard lock(mutex_);
        return failure_.empty() ? std::nullopt : std::optional<std::string>(failure_);
    }

private:
    // The rows are no longer read; true when the packing comes next.
    bool leaveRows(bool complete)
    {
        const std::lock_guard lock(mutex_);
        if (readingRows_) packing_ = complete && !stop_;
        readingRows_ = false;
        rowsLeft_.notify_all();
        return packing_;
    }

    ReportXlsxFile file_;
    const std::size_t total_;
    const XlsxPackingHook hook_;
    std::atomic<std::size_t> written_{0};
    std::atomic<bool> stop_{false};
    std::atomic<bool> packing_{false};  // set under mutex_
    mutable std::mutex mutex_;
    std::condition_variable rowsLeft_;
    bool readingRows_ = true;
    bool kept_ = false;
    std::string failure_;
};

}  // namespace

void LayOutReport(ReportDocument& document, ReportProgress& progress, bool whole, const std::string& cancelNotice)
{
    const auto more = [&] { return whole ? !document.Done() : document.PageCount() < 1; };
    if (!more()) return;
    progress.Stage(cp("Montando as páginas do relatório..."), cancelNotice);
    while (more()) {
        document.LayOut(kLayoutStep);
        if (!progress.Step(document.RowsLaidOut(), document.RowCount())) progress.EndCancelled();
    }
}

void ExportReportPdf(ReportDocument& document, const std::string& path, ReportProgress& progress)
{
    const std::string cancelled = cp("Exportação para PDF cancelada.");
    LayOutReport(document, progress, true, cancelled);
    progress.Stage(cp("Gravando o PDF..."), cancelled);
    // Under a temporary name, renamed once whole, as the XLSX and a print to a file.
    TargetFile target(path, cp("Não foi possível gravar o PDF em "), cp("Verifique a pasta escolhida."));
    QFile file(QFile::decodeName(target.Path().c_str()));
    if (!file.open(QIODevice::WriteOnly)) target.Fail(fromQStringLossy(file.errorString()));
    bool written;
    {
        QPdfWriter writer(&file);
        writer.setTitle(toQString(document.Header().title));
        writer.setCreator(QStringLiteral("DGX51200"));
        written = document.Print(writer, [&](int done, int pages) {
            return progress.Step(static_cast<std::size_t>(done), static_cast<std::size_t>(pages));
        });
    }
    file.close();
    if (!written) {
        if (progress.Cancelled()) progress.EndCancelled();  // the temporary file goes with target
        target.Fail(cp("a página não pôde ser desenhada"));
    }
    if (file.error() != QFileDevice::NoError) target.Fail(fromQStringLossy(file.errorString()));
    target.Keep();
}

void ExportReportCsv(const ReportDocument& document, const std::string& path, ReportProgress& progress)
{
    progress.Stage(cp("Gravando o CSV..."), cp("Exportação para CSV cancelada."));
    if (!WriteReportCsv(document.Rows(), path, [&](std::size_t done, std::size_t total) { return progress.Step(done, total); }))
        progress.EndCancelled();
}

void ExportReportXlsx(const ReportDocument& document, const std::string& path, ReportProgress& progress)
{
    progress.Stage(cp("Gravando a planilha (XLSX)..."), cp("Exportação para planilha (XLSX) cancelada."));
    auto job = std::make_shared<XlsxJob>(document, path);
    // The worker lets the job go when it is done with it: the last to hold it, it removes the
    // temporary file of a workbook nobody wants any more.
    auto worker = std::unique_ptr<QThread>(QThread::create([job]() mutable {
        job->Run();
        job.reset();
    }));
    bool packingShown = false;
    const bool finished = progress.Wait(*worker, [&] {
        if (job->Packing() && !packingShown) {
            packingShown = true;
            progress.Dialog().setLabelText(toQString(cp("Compactando a planilha (XLSX)...")));
        }
        return job->Progress();
    });
    if (!finished) {
        const bool keptAlready = job->Stop();
        if (!keptAlready) {
            if (job->Packing()) {
                // Nothing stops the packing: it finishes on its own and removes its file.
                backgroundThreads().Keep(std::move(worker));
            } else {
                worker->wait();  // stopped between two rows: a moment
            }
            job.reset();
            progress.EndCancelled();
        }
        worker->wait();
    }
    if (const auto failure = job->Failure()) throw Exception(*failure);
}

void FinishBackgroundWork() { backgroundThreads().WaitAll(); }

XlsxPackingHook SetXlsxPackingHook(XlsxPackingHook hook)
{
    XlsxPackingHook previous = std::move(packingHook());
    packingHook() = std::move(hook);
    return previous;
}

}  // namespace pf
