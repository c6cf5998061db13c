#include "HostApp.h"

#include "BudgetArgument.h"
#include "PackageLoader.h"

#include "core/Cp1252.h"
#include "core/Exceptions.h"
#include "forms/Application.h"
#include "forms/Dialogs.h"

#include <QApplication>
#include <QCommandLineParser>

#include <cstdio>
#include <memory>
#include <optional>

namespace dgx::host {
namespace {

void fail(const std::string& utf8)
{
    std::fprintf(stderr, "dgx-host: %s\n", utf8.c_str());
}

}  // namespace

int Run(int argc, char** argv)
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("dgx-host"));
    QApplication::setApplicationVersion(QStringLiteral(DGX_VERSION));

    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral(
        "Abre a tela \"Devolução\" (DGX51200) do relatório de devoluções.\n"
        "O endereço do servidor de aplicação e a filial do processo vêm de ~/.config/dgx51200/client.ini\n"
        "ou das variáveis DGX_SERVER_HOST, DGX_SERVER_PORT e DGX_PROCESS_BRANCH."));
    parser.addHelpOption();
    parser.addVersionOption();
    QCommandLineOption packageOption(QStringLiteral("package"),
                                     QStringLiteral("Caminho do pacote (padrão: DGX_PACKAGE ou o instalado)."),
                                     QStringLiteral("arquivo"));
    parser.addOption(packageOption);
    parser.addPositionalArgument(QStringLiteral("orcamento"),
                                 QStringLiteral("Número de orçamento (até 10 caracteres), opcional."));
    parser.process(app);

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

    std::vector<std::string> candidates;
    if (parser.isSet(packageOption)) candidates.push_back(parser.value(packageOption).toStdString());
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
    return code;
}

}  // namespace dgx::host
