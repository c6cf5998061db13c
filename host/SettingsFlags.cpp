/*
 * Offers the client settings on the command line through one table that drives three steps:
 * declaring the options, copying the given values into environment variables, and reading each
 * setting back to find the first bad one. The command line must be parsed between the first and
 * second steps. The check comes last, because the setting readers take no parser and learn of an
 * option only through the variable it set.
 */
#include "SettingsFlags.h"

#include "core/Cp1252.h"
#include "core/Exceptions.h"
#include "utils/ClientSettings.h"

#include <QStringList>

#include <array>

namespace dgx::host {
namespace {

// One row ties an option to its variable and to the routine that reads the setting. The value read
// is dropped; only whether the read throws counts.
struct SettingOption {
    const char* name;      // the option, without its dashes
    const char* variable;  // the environment variable it sets
    const char* valueName;
    const char* help;
    void (*read)();        // reads the setting, throwing pf::Exception when it is wrong
};

// Row order is also the order of the checks, so a bad host is reported before a bad port. The
// array size must match the number of rows: a larger size would leave rows of null pointers, which
// the loops below would use.
const std::array<SettingOption, 6> kOptions{{
    {"server-host", "DGX_SERVER_HOST", "nome", "Servidor de aplicação ([server] host).",
     [] { pf::settings::ServerHost(); }},
    {"server-port", "DGX_SERVER_PORT", "porta", "Porta do servidor de aplicação ([server] port).",
     [] { pf::settings::ServerPort(); }},
    {"process-branch", "DGX_PROCESS_BRANCH", "filial", "Filial do processo ([process] branch).",
     [] { pf::settings::ProcessBranch(); }},
    {"call-timeout-ms", "DGX_CALL_TIMEOUT_MS", "ms",
     "Espera máxima por uma resposta do servidor ([server] call_timeout_ms).",
     [] { pf::settings::CallTimeoutMs(); }},
    {"max-frame-bytes", "DGX_MAX_FRAME_BYTES", "bytes",
     "Maior mensagem trocada com o servidor ([server] max_frame_bytes).",
     [] { pf::settings::MaxFrameBytes(); }},
    {"report-dir", "DGX_REPORT_DIR", "pasta", "Pasta das definições de relatório ([reports] dir).",
     [] { pf::settings::ReportDir(); }},
}};

}  // namespace

void AddSettingsOptions(QCommandLineParser& parser)
{
    for (const SettingOption& o : kOptions)
        parser.addOption(QCommandLineOption(QString::fromLatin1(o.name),
                                            QString::fromUtf8(o.help) + QStringLiteral(" Define ") +
                                                QString::fromLatin1(o.variable) + QStringLiteral("."),
                                            QString::fromUtf8(o.valueName)));
}

void ApplySettingsOptions(const QCommandLineParser& parser)
{
    for (const SettingOption& o : kOptions)
        if (parser.isSet(QString::fromLatin1(o.name))) {
            // Replaces a value inherited from the caller's environment. Options that were not
            // given are skipped, so their variables stay as they were.
            qputenv(o.variable, parser.value(QString::fromLatin1(o.name)).toUtf8());
            pf::settings::NameOption(o.variable, "--" + std::string(o.name));
        }
}

std::string CheckClientSettings(const QCommandLineParser& parser)
{
    for (const SettingOption& o : kOptions) {
        const QString name = QString::fromLatin1(o.name);
        // An empty variable counts as not set, which would hide a forgotten value.
        if (parser.isSet(name) && parser.value(name).trimmed().isEmpty())
            return "opção --" + std::string(o.name) + " sem valor; informe " + o.valueName + ".";
        try {
            // The first setting that throws ends the check, so a message tells of one problem at a
            // time and later rows are not read.
            o.read();
        } catch (const pf::Exception& e) {
            return pf::toUtf8(e.what());  // names the option, the variable or the file
        }
    }
    return {};
}

}  // namespace dgx::host
