#pragma once
#include <QCommandLineParser>

#include <string>

// The client settings as options of dgx-host. Each option sets the environment variable of its
// key inside this process, so it wins over client.ini and the caller's environment exactly as
// that variable would, and the package reads it through the same settings routines.
namespace dgx::host {

void AddSettingsOptions(QCommandLineParser& parser);
// Sets the variables of the options given; call before the package is loaded.
void ApplySettingsOptions(const QCommandLineParser& parser);
// Reads every client setting once. Empty when all are usable, otherwise the message (UTF-8) of
// the first that is not: it names the key and the file, variable or option it came from.
std::string CheckClientSettings(const QCommandLineParser& parser);

}  // namespace dgx::host
