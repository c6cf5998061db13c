/*
 * Defines the command-line options of a run without a screen and turns them, with an optional INI
 * file, into a BatchRequest. One table of criteria feeds the option definitions, the accepted INI
 * keys and the final conversion, so the three stay in step. AddBatchOptions has to come before the
 * command line is parsed; ReadBatchRequest then checks the output name, gathers the criteria from
 * the file and the options, and converts them. Gathered values and messages are UTF-8, while the
 * output path and the criteria leave through pf::fromUtf8. The first problem ends the reading with
 * a message.
 */
#include "BatchOptions.h"

#include "basescreen/RelativeDates.h"
#include "basescreen/ReportFileExport.h"
#include "core/Cp1252.h"
#include "core/Exceptions.h"

#include <QFileInfo>
#include <QSettings>
#include <QStringList>

namespace dgx::host {
namespace {

// One criterion: key is the option name without dashes, the INI key and the key in the request's
// criteria, all at once. It is read as Latin-1 and the other texts as UTF-8, so keys should stay
// plain ASCII.
struct CriterionOption {
    const char* key;
    const char* valueName;
    const char* help;
    // True sends the value through readDate before it is converted.
    bool date;
};

// A row added here becomes an option, an accepted INI key and a criterion of the request without
// further code. The order is also the order of checking, so it decides which of several bad values
// is reported.
const CriterionOption kCriteria[] = {
    {"branch", "código", "Filial (padrão: a filial do processo, como a tela abre).", false},
    {"budget-from", "texto", "Nr. Orçamento de (vale mais que o número de orçamento dado como argumento).", false},
    {"budget-to", "texto", "Nr. Orçamento até.", false},
    {"date-from", "data", "Data da Expedição de: dd/mm/aaaa ou uma palavra relativa (abaixo).", true},
    {"date-to", "data", "Data da Expedição até: dd/mm/aaaa ou uma palavra relativa.", true},
    {"clients", "códigos", "Clientes, separados por vírgula (\"Lista\"); sem a opção, \"Todos\".", false},
    {"departments", "códigos", "Departamentos, separados por vírgula (\"Lista\"); sem a opção, \"Todos\".", false},
};

const QString kExport = QStringLiteral("export");
const QString kLayout = QStringLiteral("layout");
const QString kCriteriaFile = QStringLiteral("criteria");

std::string joinWords()
{
    std::string out;
    for (const std::string& w : pf::RelativeDateWords()) out += (out.empty() ? "" : ", ") + w;
    return out;
}

// A date as the date edit takes it: a fixed date goes to the field as given, to be read by the
// field's own rules; a relative word becomes the date it stands for today.
bool readDate(const std::string& given, const std::string& source, const QDate& today, std::string& value,
              std::string& error)
{
    // Only the first character decides: 99/99/2024 passes here and is left to the field, while an
    // empty value goes on to the lookup of words.
    if (!given.empty() && given[0] >= '0' && given[0] <= '9') {
        value = given;
        return true;
    }
    if (const std::optional<QDate> day = pf::EvaluateRelativeDate(given, today)) {
        value = day->toString(QStringLiteral("dd/MM/yyyy")).toStdString();
        return true;
    }
    error = source + ": '" + given + "' não é uma data dd/mm/aaaa nem uma das palavras aceitas: " + joinWords() + ".";
    return false;
}

}  // namespace

// Built on the first call and kept for the life of the program, so the returned reference stays
// valid.
const std::vector<std::string>& BatchCriteriaKeys()
{
    static const std::vector<std::string> keys = [] {
        std::vector<std::string> k;
        for (const CriterionOption& o : kCriteria) k.emplace_back(o.key);
        return k;
    }();
    return keys;
}

// The parser knows only the options added to it, so this must run before parsing and before the
// functions below query the parser.
void AddBatchOptions(QCommandLineParser& parser)
{
    parser.addOption(QCommandLineOption(
        kExport,
        QStringLiteral("Execução sem tela: grava o relatório DGX512 neste arquivo (.pdf, .xlsx ou .csv) e sai. "
                       "Não precisa de display."),
        QStringLiteral("arquivo")));
    parser.addOption(QCommandLineOption(
        kCriteriaFile,
        QStringLiteral("Com --export: lê os critérios do grupo [criteria] deste arquivo INI (as chaves são os "
                       "nomes das opções abaixo, sem os traços); uma opção vale mais que o arquivo."),
        QStringLiteral("arquivo")));
    parser.addOption(QCommandLineOption(
        kLayout, QStringLiteral("Com --export: usa a cópia salva DGX512_<nome>.json (\"Salvar como\") em vez do padrão."),
        QStringLiteral("nome")));
    for (const CriterionOption& o : kCriteria)
        parser.addOption(QCommandLineOption(QString::fromLatin1(o.key),
                                            QStringLiteral("Com --export: ") + QString::fromUtf8(o.help),
                                            QString::fromUtf8(o.valueName)));
}

bool BatchRequested(const QCommandLineParser& parser) { return parser.isSet(kExport); }

// Gives the first option that makes sense only with --export, or an empty text when --export is
// present or none was used. The search order is fixed, not that of the command line: "--branch 1
// --layout x" gives "--layout".
std::string BatchOptionWithoutExport(const QCommandLineParser& parser)
{
    if (parser.isSet(kExport)) return {};
    QStringList names{kCriteriaFile, kLayout};
    for (const CriterionOption& o : kCriteria) names << QString::fromLatin1(o.key);
    for (const QString& name : names)
        if (parser.isSet(name)) return "--" + name.toStdString();
    return {};
}

// On failure the request comes back partly filled, so the caller must look at error and not at the
// request. A success does not clear error, so it has to be empty on entry.
BatchRequest ReadBatchRequest(const QCommandLineParser& parser, std::string& error)
{
    BatchRequest request;
    const QString output = parser.value(kExport);
    // An option given with an empty value still counts as set, so BatchRequested lets it through
    // and it is caught here.
    if (output.trimmed().isEmpty()) {
        error = "--export sem arquivo; informe o arquivo a gravar (.pdf, .xlsx ou .csv).";
        return request;
    }
    // A name with characters outside the target encoding gives no value. The messages quote
    // output, the original text, and not the converted path.
    const std::optional<std::string> path = pf::fromUtf8(output.toStdString());
    if (!path) {
        error = "--export: o nome '" + output.toStdString() + "' tem caracteres que os relatórios não gravam.";
        return request;
    }
    if (!pf::ReportFileExport::FormatOf(*path)) {
        error = "--export: '" + output.toStdString() + "' não termina em .pdf, .xlsx ou .csv; o formato segue a extensão.";
        return request;
    }
    request.outputPath = *path;
    request.outputShown = QFileInfo(output).absoluteFilePath().toStdString();
    request.layout = parser.value(kLayout).toStdString();

    QDate today;
    try {
        // Read once, so that both ends of a period count from the same day even if midnight passes
        // in between. A failure here refuses the run even when no date was given.
        today = pf::RunDate();
    } catch (const pf::Exception& e) {
        error = pf::toUtf8(e.what());
        return request;
    }

    std::map<std::string, BatchCriterion> given;  // UTF-8 values
    if (parser.isSet(kCriteriaFile)) {
        const QString file = parser.value(kCriteriaFile);
        // QSettings treats a missing file as an empty one, without an error status, so this has to
        // be tested first.
        if (!QFileInfo(file).isFile() || !QFileInfo(file).isReadable()) {
            error = "--criteria: o arquivo '" + file.toStdString() + "' não existe ou não pode ser lido.";
            return request;
        }
        QSettings ini(file, QSettings::IniFormat);
        if (ini.status() != QSettings::NoError) {
            error = "--criteria: o arquivo '" + file.toStdString() + "' não é um arquivo INI legível.";
            return request;
        }
        ini.beginGroup(QStringLiteral("criteria"));
        const QStringList keys = ini.childKeys();
        for (const QString& key : keys) {
            const std::string k = key.toStdString();
            const std::string source = QFileInfo(file).absoluteFilePath().toStdString() + ": [criteria] " + k;
            bool known = false;
            for (const std::string& name : BatchCriteriaKeys()) known = known || name == k;
            // An unknown key stops the run; otherwise a misspelt criterion would be dropped and
            // the report would cover more than was asked for.
            if (!known) {
                std::string names;
                for (const std::string& name : BatchCriteriaKeys()) names += (names.empty() ? "" : ", ") + name;
                error = source + ": chave desconhecida; as chaves são " + names + ".";
                return request;
            }
            // A list of codes written without quotes reads back as a list of texts.
            const QVariant value = ini.value(key);
            // For example, clients=1962,1963 arrives as two texts and is joined back to
            // "1962,1963", the form --clients takes.
            const QString text = value.typeId() == QMetaType::QStringList ? value.toStringList().join(u',') : value.toString();
            given[k] = {text.toStdString(), source};
        }
    }
    // Runs after the file so that an option replaces the file's entry. The source is replaced with
    // it, so a later message names the option and not the INI key.
    for (const CriterionOption& o : kCriteria)
        if (parser.isSet(QString::fromLatin1(o.key)))
            given[o.key] = {parser.value(QString::fromLatin1(o.key)).toStdString(), std::string("--") + o.key};

    for (const CriterionOption& o : kCriteria) {
        const auto it = given.find(o.key);
        // A criterion given nowhere gets no entry in the request, which keeps it distinct from one
        // given as an empty text.
        if (it == given.end()) continue;
        std::string value = it->second.value;
        // For a date, value becomes the text for the field, such as 01/03/2024 for a relative
        // word; on refusal readDate has already set error.
        if (o.date && !readDate(it->second.value, it->second.source, today, value, error)) return request;
        const std::optional<std::string> text = pf::fromUtf8(value);
        if (!text) {
            error = it->second.source + ": '" + value + "' tem caracteres que a tela não aceita.";
            return request;
        }
        // The source travels with the value, so that a later refusal can still name the option or
        // key it came from.
        request.criteria[o.key] = {*text, it->second.source};
    }
    return request;
}

// The %1 takes the same list of words that readDate's message shows, so help and refusal agree.
// Any other percent sign followed by a digit in this text would be taken as a place marker by arg.
QString BatchHelpText()
{
    return QString::fromUtf8(
               "\nExecução sem tela (--export): a tela abre sem janela, recebe os critérios como se fossem\n"
               "digitados, faz as mesmas verificações e grava o arquivo em vez de mostrar a visualização.\n"
               "Datas relativas, contadas no dia da execução:\n  %1.\n"
               "(DGX_TODAY=aaaa-mm-dd põe outro dia no lugar de hoje; serve só aos testes.)\n"
               "Códigos de cliente e departamento: como na lista da tela (como dados, ou com zeros à\n"
               "esquerda: 1962 acha 00001962); um código que a lista não tem é recusado.\n"
               "Saída: 0 arquivo gravado (uma linha na saída padrão: arquivo, linhas e, no PDF, páginas);\n"
               "2 opção errada ou critério recusado pela tela (a mensagem da tela, com a opção ou chave);\n"
               "3 falha do pacote, do servidor, da definição do relatório ou do arquivo (nada é gravado).\n"
               "Exemplo: dgx-host --export /srv/rel/devol.xlsx --branch 0001 --date-from inicio-do-mes-passado \\\n"
               "           --date-to fim-do-mes-passado\n")
        .arg(QString::fromStdString(joinWords()));
}

}  // namespace dgx::host
