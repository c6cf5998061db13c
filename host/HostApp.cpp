#include "HostApp.h"

#include "BudgetArgument.h"
#include "PackageLoader.h"
#include "SettingsFlags.h"
#include "SmokeTest.h"

#include "core/Cp1252.h"
#include "core/Exceptions.h"
#include "core/FreedMemory.h"
#include "core/ProductFolder.h"
#include "forms/Application.h"
#include "forms/Dialogs.h"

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
        parser.addPositionalArgument(QStringLiteral("orcamento"),
                                     QStringLiteral("Número de orçamento (até 10 caracteres), opcional."));
    }
};

void nameApplication()
{
    QCoreApplication::setApplicationName(QStringLiteral("dgx-host"));
    QCoreApplication::setApplicationVersion(QStringLiteral(DGX_VERSION));
}

// Answers --help and --version; returns the exit code when one of them was asked for.
std::optional<int> answerText(const QCommandLineParser& parser, const HostOptions& options)
{
    if (parser.isSet(options.help)) {
        std::fputs(parser.helpText().toUtf8().constData(), stdout);
        return 0;
    }
    if (parser.isSet(options.version)) {
        std::printf("dgx-host %s\n", DGX_VERSION);
        return 0;
    }
    return std::nullopt;
}

// --help and --version answer without a window system, so they work with no display too.
std::optional<int> answeredWithoutWindows(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    nameApplication();
    QCommandLineParser parser;
    HostOptions options;
    options.Describe(parser);
    // A command line this parser does not take may still hold the window system's own
    // options (-platform, -display, ...): QApplication takes those out, then it is read again.
    if (!parser.parse(QCoreApplication::arguments())) return std::nullopt;
    return answerText(parser, options);
}

}  // namespace

int Run(int argc, char** argv)
{
    if (const std::optional<int> code = answeredWithoutWindows(argc, argv)) return *code;
    // A screen fetches its lists and reports again and again; what a fetch frees serves the next.
    pf::KeepFreedMemory(pf::kClientKeptFreedBytes);
    QApplication app(argc, argv);
    nameApplication();

    QCommandLineParser parser;
    HostOptions options;
    options.Describe(parser);
    parser.process(app);
    if (const std::optional<int> code = answerText(parser, options)) return *code;

    const QStringList positional = parser.positionalArguments();
    if (positional.size() > 1) {
        fail("informe no máximo um número de orçamento.");
        return 2;
    }
    std::optional<std::string> argument;
    if (!positional.isEmpty()) argument = positional.first().toStdString();
    const BudgetArgument budget = ParseBudgetArgument(argument);
    if (!budget.error.empty()) {
        fail(budget.error);
        return 2;
    }

    ApplySettingsOptions(parser);
    std::unique_ptr<SmokeTest> smoke;
    if (parser.isSet(options.smoke)) smoke = std::make_unique<SmokeTest>(kSmokeTestTimeoutMs);
    // A wrong setting is told before the screen starts, where it would only fail half-way.
    if (const std::string problem = CheckClientSettings(parser); !problem.empty()) {
        fail(problem);
        pf::Dispatch([&] { pf::ShowError(pf::cp(problem)); });
        return 2;
    }

    std::vector<std::string> candidates;
    if (parser.isSet(options.package)) candidates.push_back(parser.value(options.package).toStdString());
    else candidates = DefaultPackagePaths(QCoreApplication::applicationDirPath().toStdString());

    std::unique_ptr<PackageLoader> package;
    try {
        package = std::make_unique<PackageLoader>(candidates);
    } catch (const std::exception& e) {
        fail(e.what());
        return 1;
    }

    int code = 0;
    try {
        package->IniProc()(budget.value);
    } catch (...) {
        // What the package lets through is shown to the user and named on standard error.
        const std::exception_ptr error = std::current_exception();
        fail(pf::toUtf8(pf::ExceptionMessage(error)));
        pf::Dispatch([&] { pf::Application().ShowException(error); });
        code = 1;
    }
    // Every screen goes before the code that made it is unloaded.
    pf::Application().DestroyForms();
    package.reset();
    if (smoke && code == 0 && !smoke->Passed()) code = 3;
    return code;
}

}  // namespace dgx::host
