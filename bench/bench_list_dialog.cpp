// The client list dialog (PesquisaLista) on the rows of GetCliePesq: opening until its rows are
// first painted, against a bare QTableView over a plain model of the same rows; then marking
// every row and confirming until the code list is formed, against forming the same code list
// from the same codes in a plain loop. Runs under the offscreen platform.
#include "Datasets.h"
#include "Measure.h"
#include "PaintProbe.h"

#include "module/RdmDevolucao.h"
#include "database/SqliteDatabase.h"
#include "core/Cp1252.h"
#include "core/FreedMemory.h"
#include "core/CodeList.h"
#include "utils/ListPickDialog.h"
#include "utils/PesquisaLista.h"
#include "utils/ServerReply.h"

#include <QAbstractTableModel>
#include <QApplication>
#include <QEventLoop>
#include <QPushButton>
#include <QTableView>

#include <array>
#include <cstdio>

namespace {

// The same rows as plain strings, shown the way the dialog shows them: a check column, the
// masked registration number and the name.
class PlainModel : public QAbstractTableModel {
public:
    std::vector<std::array<QString, 2>> rows;
    int rowCount(const QModelIndex& = {}) const override { return static_cast<int>(rows.size()); }
    int columnCount(const QModelIndex& = {}) const override { return 3; }
    QVariant data(const QModelIndex& index, int role) const override
    {
        if (index.column() == 0) return role == Qt::CheckStateRole ? QVariant(Qt::Unchecked) : QVariant();
        if (role != Qt::DisplayRole) return {};
        return rows[static_cast<std::size_t>(index.row())][static_cast<std::size_t>(index.column() - 1)];
    }
};

QPushButton* buttonNamed(QWidget* dialog, const QString& text)
{
    for (QPushButton* b : dialog->findChildren<QPushButton*>())
        if (b->text() == text) return b;
    throw std::runtime_error("the list has no button " + text.toStdString());
}

}  // namespace

int main(int argc, char** argv)
{
    if (bench::WantsHelp(argc, argv)) {
        std::puts("bench_list_dialog --sqlite-path FILE --rows N [--runs R]\n"
                  "Opens the client list dialog on the clients of an SQLite database seeded with N clients\n"
                  "(until the rows are painted) against a bare QTableView, then marks all and confirms\n"
                  "against a plain loop forming the code list. Set QT_QPA_PLATFORM=offscreen.");
        return 0;
    }
    const std::string path = bench::Option(argc, argv, "--sqlite-path");
    const long rows = std::stol(bench::Option(argc, argv, "--rows", "0"));
    const int runs = std::stoi(bench::Option(argc, argv, "--runs", rows >= 100000 ? "15" : "31"));
    try {
        pf::KeepFreedMemory(pf::kClientKeptFreedBytes);  // as dgx-host does
        QApplication app(argc, argv);
        bench::ScreenDatasets datasets;
        {
            appserver::RdmDevolucao module([&] { return appserver::OpenSqlite({path, false, true}); });
            const pf::wire::Response r = module.Call(pf::wire::CallRequest{"GetCliePesq", {}});
            datasets.clients->SetData(pf::CheckResultServ(r.result, true, 0));
        }
        if (datasets.clients->RecordCount() != rows) throw std::runtime_error("unexpected number of clients");

        // The plain rows and codes, made before any timing.
        PlainModel plain;
        std::vector<std::string> codes;
        pf::TField& number = datasets.clients->FieldByName("NRINSJURCLIE");
        pf::TField& name = datasets.clients->FieldByName("NMCLIENTE");
        pf::TField& code = datasets.clients->FieldByName("CDCLIENTE");
        for (datasets.clients->First(); !datasets.clients->Eof(); datasets.clients->Next()) {
            plain.rows.push_back({pf::toQString(number.DisplayText()), pf::toQString(name.AsString())});
            codes.push_back(code.AsString());
        }
        datasets.clients->First();

        bench::Clock::time_point markStart;
        pf::ListPickDialog* shown = nullptr;
        bench::PaintProbe probe([&] {
            shown = dynamic_cast<pf::ListPickDialog*>(QApplication::activeModalWidget());
            if (!shown) return;
            markStart = bench::Clock::now();
            buttonNamed(shown, QString::fromUtf8("Marcar &todos"))->click();
            shown->OkButton()->click();
        });
        std::vector<double> opened, marked;
        std::string codeList;
        const auto ours = [&] {
            codeList.clear();
            probe.Arm();
            const auto start = bench::Clock::now();
            pf::PesquisaLista(datasets.clientSource, "CDCLIENTE", pf::cp("Clientes"), false, codeList);
            const auto end = bench::Clock::now();
            if (!probe.Done() || !shown) throw std::runtime_error("the list was never painted");
            opened.push_back(std::chrono::duration<double, std::milli>(probe.Painted() - start).count());
            marked.push_back(std::chrono::duration<double, std::milli>(end - markStart).count());
            return opened.back();
        };
        std::vector<double> plainOpened, plainMarked;
        const auto baseline = [&] {
            QEventLoop loop;
            bench::PaintProbe plainProbe([&] { loop.quit(); });
            plainProbe.Arm();
            const auto start = bench::Clock::now();
            auto view = std::make_unique<QTableView>();
            view->setModel(&plain);
            view->resize(600, 420);
            view->show();
            loop.exec();
            plainOpened.push_back(std::chrono::duration<double, std::milli>(plainProbe.Painted() - start).count());
            view.reset();
            const auto loopStart = bench::Clock::now();
            const std::string list = pf::FormatCodeList(codes);  // one plain loop over the codes
            plainMarked.push_back(bench::MsSince(loopStart));
            if (list != codeList) throw std::runtime_error("the dialog formed another code list");
            return plainOpened.back();
        };
        bench::Alternate(1, ours, baseline);  // warm-up: fonts, styles, first allocations
        opened.clear(), marked.clear(), plainOpened.clear(), plainMarked.clear();
        bench::Alternate(runs, ours, baseline);
        bench::Report({"client list dialog open until first paint", rows, bench::Median(opened), bench::Median(plainOpened), "ms",
                       bench::Goal::AtMost, 1.2, bench::JudgedAt(rows)});
        bench::Report({"mark all rows and confirm (code list formed)", rows, bench::Median(marked), bench::Median(plainMarked),
                       "ms", bench::Goal::AtMost, 4.0, bench::JudgedAt(rows)});
    } catch (const std::exception& e) {
        std::fprintf(stderr, "bench_list_dialog: %s\n", e.what());
        return 1;
    }
    return 0;
}
