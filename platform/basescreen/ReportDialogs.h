#pragma once
#include "core/Api.h"

#include <QString>

#include <functional>
#include <string>

class QDialog;
class QWidget;

// The modal windows of the report actions, each with a hook through which tests answer it
// instead of a user. A hook set replaces the window; setting an empty one brings it back.
namespace pf {

// The printer dialog is printing/PrintDialog.h's.

// Asks where to save an export of a report; empty text when the user gave up. suffix: "pdf",
// "xlsx", "csv", "ini". The dialog starts at SuggestedExportPath and remembers the folder chosen.
using SaveFileHook = std::function<std::string(const std::string& suffix)>;
PF_API SaveFileHook SetSaveFileHook(SaveFileHook hook);
PF_API std::string AskSaveFile(QWidget* parent, const std::string& title, const std::string& reportCode,
                               const std::string& suffix);

// A question with "Sim" and "Não", "Não" the default; true when the user answered "Sim".
using ConfirmHook = std::function<bool(const std::string& text)>;
PF_API ConfirmHook SetConfirmHook(ConfirmHook hook);
PF_API bool AskConfirmation(QWidget* parent, const std::string& title, const std::string& text);

// The preview and editor windows: with a hook set they go to the hook, built and laid out,
// instead of running modally. Returns the window's result.
using ReportWindowHook = std::function<int(QDialog& window)>;
PF_API ReportWindowHook SetReportWindowHook(ReportWindowHook hook);
PF_API int RunReportWindow(QDialog& window);

}  // namespace pf
