#pragma once
#include <QCommandLineParser>

#include <map>
#include <string>
#include <vector>

// The options of a batch run (dgx-host --export FILE) and the criteria they give, read before
// any window system starts so that a wrong one is told with exit code 2 on a machine without a
// display.
namespace dgx::host {

// One criterion of the run: the value as the screen's field takes it (Windows-1252; dates as
// dd/mm/yyyy, relative words already evaluated) and where it came from, for the prefix of a
// message about it ("--budget-from", "/path/criteria.ini: [criteria] budget-from").
struct BatchCriterion {
    std::string value;
    std::string source;  // UTF-8
};

struct BatchRequest {
    std::string outputPath;  // Windows-1252, as the exports take it
    std::string outputShown; // UTF-8, absolute, for the line that says it was written
    std::string layout;      // the saved copy's name after "DGX512_", or empty
    std::map<std::string, BatchCriterion> criteria;  // by key: "branch", "budget-from", ...
};

// The criteria keys, in the order of the options and of the file.
const std::vector<std::string>& BatchCriteriaKeys();

void AddBatchOptions(QCommandLineParser& parser);
bool BatchRequested(const QCommandLineParser& parser);
// The batch-only option given without --export, or empty.
std::string BatchOptionWithoutExport(const QCommandLineParser& parser);
// Reads --export, --layout, --criteria and the criteria options. Empty error (UTF-8) when the
// request is usable.
BatchRequest ReadBatchRequest(const QCommandLineParser& parser, std::string& error);

// The part of --help about the batch run: relative dates and exit codes.
QString BatchHelpText();

}  // namespace dgx::host
