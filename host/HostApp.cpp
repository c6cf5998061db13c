#include "HostApp.h"

#include "BatchOptions.h"
#include "BatchRun.h"
#include "BudgetArgument.h"
#include "DesktopIdentity.h"
#include "PackageLoader.h"
#include "SettingsFlags.h"
#include "SmokeTest.h"
#include "WindowSystem.h"

#include "core/Cp1252.h"
#include "core/Exceptions.h"
#include "core/FreedMemory.h"
#include "core/ProductFolder.h"
#include "forms/Application.h"
#include "forms/Dialogs.h"
#include "forms/Translations.h"

#include <QApplication>
#include <QCommandLineParser>

#include <cstdio>
#include <memory>
#include <optional>

namespace dgx::host {
namespace {

constexpr int kSmokeTestTimeoutMs = 30000;

void fail(const std::string& utf8)
{
    std::fprintf(stderr, "dgx-host: %s\n", utf8.c_str());
}

// The host's command line; the options are kept for reading it afterwards.
struct HostOptions {
    QCommandLineOption help{QStringList{QStringLiteral("h"), QStringLiteral("help")}};
    QCommandLineOption version{QStringList{QStringLiteral("v"), QStringLiteral("version")}};
    QCommandLineOption package{QStringLiteral("package"),
                               QStringLiteral("Caminho do pacote (padrão: DGX_PACKAGE ou o instalado)."),
                               QStringLiteral("arquivo")};
    QCommandLineOption smoke{QStringLiteral("smoke-test"),
                             QStringLiteral("Verificação da instalação: abre a tela, escreve o título e os "
                                            "campos dela na saída padrão, fecha-a e sai (3 se não abriu "
                                            "ou se mostrou uma mensagem).")};

    void Describe(QCommandLineParser& parser)
    {
        parser.setApplicationDescription(QStringLiteral(
            "Abre a tela \"Devolução\" (DGX51200) do relatório de devoluções.\n"
            "Configurações: ~/.config/%1/client.ini, depois /etc/xdg/%1/client.ini;\n"
            "cada uma pode ser trocada pela sua variável de ambiente (DGX_SERVER_HOST, ...) ou pela\n"
            "sua opção abaixo, que vale mais que as duas.").arg(QString::fromLatin1(pf::ProductFolder())));
        help.setDescription(QStringLiteral("Mostra esta ajuda."));
        version.setDescription(QStringLiteral("Mostra a versão."));
        parser.addOptions({help, version, package});
        AddSettingsOptions(parser);
        parser.addOption(smoke);
        AddBatchOptions(parser);
        parser.addPositionalArgument(QStringLiteral("orcamento"),
                                     QStringLiteral("Número de orçamento (até 10 caracteres), opcional."));
    }
};

void nameApplication()
{
    QCoreApplication::setApplicationName(QString::fromLatin1(kApplicationName));
    QCoreApplication::setApplicationVersion(QStringLiteral(DGX_VERSION));
}

// Answers --help and --version; returns the exit code when one of them was asked for.
std::optional<int> answerText(const QCommandLineParser& parser, const HostOptions& options)
{
    if (parser.isSet(options.help)) {
        std::fputs((parser.helpText() + BatchHelpText()).toUtf8().constData(), stdout);
        return 0;
    }
    if (parser.isSet(options.version)) {
        std::printf("dgx-host %s\n", DGX_VERSION);
        return 0;
    }
    return std::nullopt;
}

constexpr int kUsage = 2;

// A scheduler mails what a run writes to standard error: the offscreen platform's and the
// runtime folder's notices say nothing about the report and are kept out of it.
void quietWindowSystemNotices(QtMsgType type, const QMessageLogContext& context, const QString& text)
{
    if (type == QtDebugMsg || type == QtInfoMsg) return;
    if (text.contains(QLatin1String("propagateSizeHints")) || text.startsWith(QLatin1String("QStandardPaths: XDG_RUNTIME_DIR")))
        return;
    std::fprintf(stderr, "%s\n", qFormatLogMessage(type, context, text).toLocal8Bit().constData());
}

void usageError(const std::string& utf8)
{
    fail(utf8);
    std::fputs("Use dgx-host --help para ver as opções.\n", stderr);
}

}  // namespace

int Run(int argc, char** argv)
{
    // The whole command line is read before a window system starts: without a display Qt ends
    // the process instead of returning, so nothing may reach it that was not checked first.
    QCommandLineParser parser;
    HostOptions options;
    QStringList arguments;
    BatchRequest request;
    bool batch = false;
    {
        // Read without an application object: making one and dropping it cost every start about
        // half a millisecond. Only the help, which names the program as it was called, needs one.
        nameApplication();
        options.Describe(parser);
        for (int i = 0; i < argc; ++i) arguments << QString::fromLocal8Bit(argv[i]);
        if (!parser.parse(WithoutWindowSystemOptions(arguments))) {
            usageError(parser.errorText().toStdString());
            return kUsage;
        }
        if (parser.isSet(options.help) || parser.isSet(options.version)) {
            QCoreApplication core(argc, argv);
            if (const std::optional<int> code = answerText(parser, options)) return *code;
        }
        if (parser.positionalArguments().size() > 1) {
            usageError("informe no máximo um número de orçamento.");
            return kUsage;
        }
        batch = BatchRequested(parser);
        if (!batch) {
            if (const std::string option = BatchOptionWithoutExport(parser); !option.empty()) {
                usageError("a opção " + option + " vale só com --export ARQUIVO.");
                return kUsage;
            }
        } else {
            std::string error;
            request = ReadBatchRequest(parser, error);
            if (!error.empty()) {
                usageError(error);
                return kUsage;
            }
        }
        if (!batch) {
            if (const std::string problem = WindowSystemProblem(arguments); !problem.empty()) {
                fail(problem);
                return kUsage;
            }
        }
    }

    const QStringList positional = parser.positionalArguments();
    std::optional<std::string> argument;
    if (!positional.isEmpty()) argument = positional.first().toStdString();
    const BudgetArgument budget = ParseBudgetArgument(argument);
    if (!budget.error.empty()) {
        usageError(budget.error);
        return kUsage;
    }

    // A batch run has no window to show, whatever display the machine has.
    if (batch) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
        qInstallMessageHandler(quietWindowSystemNotices);
    }
    // A screen fetches its lists and reports again and again; what a fetch frees serves the next.
    pf::KeepFreedMemory(pf::kClientKeptFreedBytes);
    // A batch run's platform is its own: a -platform given would take its place.
    std::vector<char*> batchArgv = ArgvWithoutWindowSystemOptions(argc, argv);
    int batchArgc = static_cast<int>(batchArgv.size()) - 1;
    QApplication app(batch ? batchArgc : argc, batch ? batchArgv.data() : argv);
    nameApplication();
    IdentifyToDesktop();
    // Before any window, so that Qt's dialogs and messages come up in Portuguese.
    if (const std::string problem = pf::LoadQtTranslations(); !problem.empty() && !batch) fail(problem);

    ApplySettingsOptions(parser);
    std::unique_ptr<SmokeTest> smoke;
    if (parser.isSet(options.smoke)) smoke = std::make_unique<SmokeTest>(kSmokeTestTimeoutMs);
    // A wrong setting is told before the screen starts, where it would only fail half-way.
    if (const std::string problem = CheckClientSettings(parser); !problem.empty()) {
        fail(problem);
        if (!batch) pf::Dispatch([&] { pf::ShowError(pf::cp(problem)); });
        return kUsage;
    }

    std::vector<std::string> candidates;
    if (parser.isSet(options.package)) candidates.push_back(parser.value(options.package).toStdString());
    else candidates = DefaultPackagePaths(QCoreApplication::applicationDirPath().toStdString());

    std::unique_ptr<PackageLoader> package;
    try {
        package = std::make_unique<PackageLoader>(candidates);
    } catch (const std::exception& e) {
        fail(e.what());
        return batch ? 3 : 1;
    }

    std::unique_ptr<BatchRun> run;
    if (batch) run = std::make_unique<BatchRun>(std::move(request));
    int code = 0;
    try {
        package->IniProc()(budget.value);
    } catch (...) {
        // What the package lets through is shown to the user and named on standard error.
        const std::exception_ptr error = std::current_exception();
        if (run) {
            run->Fail(3, pf::toUtf8(pf::ExceptionMessage(error)));
        } else {
            fail(pf::toUtf8(pf::ExceptionMessage(error)));
            pf::Dispatch([&] { pf::Application().ShowException(error); });
        }
        code = 1;
    }
    // Every screen goes before the code that made it is unloaded.
    pf::Application().DestroyForms();
    if (run) {
        code = run->ExitCode();
        if (code == 0) run->ReportWritten();
        run.reset();
    }
    package.reset();
    if (smoke && code == 0 && !smoke->Passed()) code = 3;
    return code;
}

}  // namespace dgx::host
