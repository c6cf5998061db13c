/*
 * Finds client settings, checks them and returns them, or a default when one is not set. lookup
 * tries the environment variable, then the files of SettingsFiles in order, and the first value
 * that is not empty wins; integerSetting and textSetting trim and check what it found. A found
 * value carries its name and origin, so that an error can tell the user where to correct it.
 * ServerToken goes its own way and reads the files alone. The state shared between calls is the
 * option names given to NameOption and two once-per-process warning flags.
 */
#include "utils/ClientSettings.h"

#include "core/Cp1252.h"
#include "core/Exceptions.h"
#include "core/ProductFolder.h"
#include "core/Text.h"

#include <QDir>
#include <QFileInfo>
#include <QSettings>
#include <QStringList>

#include <algorithm>
#include <charconv>
#include <map>
#include <set>
#include <cstdio>
#include <cstdlib>
#include <optional>

namespace pf::settings {
namespace {

// One setting and the two places it can come from; a null env makes lookup go straight to the
// files.
struct Key {
    const char* env;      // environment variable
    const char* iniKey;   // "group/key" inside client.ini
};

constexpr Key kBranch{"DGX_PROCESS_BRANCH", "process/branch"};
constexpr Key kHost{"DGX_SERVER_HOST", "server/host"};
constexpr Key kPort{"DGX_SERVER_PORT", "server/port"};
constexpr Key kTimeout{"DGX_CALL_TIMEOUT_MS", "server/call_timeout_ms"};
constexpr Key kMaxFrame{"DGX_MAX_FRAME_BYTES", "server/max_frame_bytes"};
constexpr Key kReportDir{"DGX_REPORT_DIR", "reports/dir"};
constexpr Key kCaFile{"DGX_SERVER_CA_FILE", "server/ca_file"};
// A secret has no variable: the environment of a process can be read by others and is handed
// on to every child; a file can be kept to its owner.
constexpr Key kToken{nullptr, "server/token"};
// SettingsFileWarnings judges the files against this list, so a key left out of it would be
// reported as unknown even though lookup can read it.
constexpr Key kAllKeys[] = {kBranch, kHost, kPort, kTimeout, kMaxFrame, kReportDir, kCaFile, kToken};

// The command-line options that set a variable, so that a wrong value is named by the option
// the user typed rather than by the variable it went through.
std::map<std::string, std::string>& optionsByVariable()
{
    static std::map<std::string, std::string> options;
    return options;
}

// A value as found, with its name and the place it was found in, for messages.
struct Found {
    std::string value;  // Windows-1252
    std::string name;   // the variable or the INI key
    std::string origin;
};

// An unset variable and an empty one look the same to the callers, which in both cases go on to
// the next source.
std::string envValue(const char* name)
{
    const char* v = std::getenv(name);
    return v ? std::string(v) : std::string();
}

std::string keyLabel(const Key& key)
{
    // Turns "server/port" into "[server] port", the way the user sees it in the file.
    const std::string k = key.iniKey;
    const auto slash = k.find('/');
    return "[" + k.substr(0, slash) + "] " + k.substr(slash + 1);
}

Found found(const std::string& utf8, std::string name, std::string origin)
{
    // When the conversion fails, the message gives the name and origin but not the value, which
    // has no Windows-1252 form to show.
    auto text = fromUtf8(utf8);
    if (!text)
        throw Exception(cp("Configuração inválida: ") + name + " (" + origin +
                        cp(") tem caractere que não pode ser usado; corrija o valor."));
    return Found{*text, std::move(name), std::move(origin)};
}

// A value as the INI file holds it: values with commas come back as lists, and the setting is
// the whole line.
QString iniText(const QVariant& v)
{
    // A line dir=/a,b arrives as the list "/a" and "b" and is joined back to "/a,b".
    return v.typeId() == QMetaType::QStringList ? v.toStringList().join(u',') : v.toString();
}

std::optional<Found> lookup(const Key& key)
{
    // Does not recurse: the warnings read the files directly, without calling lookup.
    WarnAboutSettingsFiles();
    const std::string env = key.env ? envValue(key.env) : std::string();
    if (!env.empty()) {
        const auto option = optionsByVariable().find(key.env);
        if (option != optionsByVariable().end()) return found(env, cp("opção ") + option->second, cp("linha de comando"));
        return found(env, key.env, cp("variável de ambiente"));
    }
    for (const std::string& file : SettingsFiles()) {
        const QString path = QString::fromStdString(file);
        if (!QFileInfo(path).isFile()) continue;
        QSettings ini(path, QSettings::IniFormat);
        // A malformed file stops the search even when a later file has the key. Files after the
        // one that gave the value are not opened by this loop.
        if (ini.status() != QSettings::NoError)
            throw Exception(cp("Arquivo de configuração '") + fromQStringLossy(path) +
                            cp("' ilegível ou mal formado; corrija-o ou remova-o."));
        const QVariant v = ini.value(QString::fromLatin1(key.iniKey));
        if (!v.isValid()) continue;
        const QString s = iniText(v);
        // An empty value counts as not set, so it does not hide the same key in a later file.
        if (s.isEmpty()) continue;
        return found(s.toStdString(), keyLabel(key), cp("arquivo ") + fromQStringLossy(path));
    }
    return std::nullopt;
}

[[noreturn]] void invalid(const Found& f, const std::string& rule)
{
    throw Exception(cp("Configuração inválida: ") + f.name + " = '" + f.value + "' (" + f.origin + "): " +
                    cp(rule) + ".");
}

std::int64_t integerSetting(const Key& key, std::int64_t fallback, std::int64_t low, std::int64_t high,
                            const char* rule)
{
    const auto f = lookup(key);
    if (!f) return fallback;
    const std::string_view text = TrimBlanks(f->value);
    std::int64_t n = 0;
    // from_chars stops at the first character it cannot use, so end reveals leftovers: "8080x"
    // parses as 8080 but ends before the x and is refused. A number too large for 64 bits comes
    // back as an error in ec, and a leading plus sign is refused too.
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), n);
    if (text.empty() || ec != std::errc() || end != text.data() + text.size() || n < low || n > high)
        invalid(*f, rule);
    return n;
}

std::string textSetting(const Key& key, const char* fallback, const char* rule)
{
    const auto f = lookup(key);
    if (!f) return fallback;
    const std::string_view text = TrimBlanks(f->value);
    // A value of blanks alone, such as a variable set to two spaces, passes lookup as not empty
    // and is refused here rather than replaced by the fallback.
    if (text.empty()) invalid(*f, rule);
    return std::string(text);
}

}  // namespace

// Affects messages alone: the variable itself must also be set, because lookup reads the value
// from the environment. A second call for the same variable replaces the name.
void NameOption(const char* variable, const std::string& option) { optionsByVariable()[variable] = option; }

std::vector<std::string> SettingsFileWarnings(const std::string& file)
{
    std::vector<std::string> out;
    const QString path = QString::fromStdString(file);
    if (!QFileInfo(path).isFile()) return out;
    const QSettings ini(path, QSettings::IniFormat);
    if (ini.status() != QSettings::NoError) return out;  // refused, with its own message, where read
    const std::string where = fromQStringLossy(path) + ": ";
    // Unknown groups already reported: three keys under [servr] give one warning, while unknown
    // keys of a known group are reported one by one.
    std::set<std::string> groupsTold;
    for (const QString& name : ini.allKeys()) {
        const std::string key = fromQStringLossy(name);
        const auto known = std::find_if(std::begin(kAllKeys), std::end(kAllKeys),
                                        [&](const Key& k) { return key == k.iniKey; });
        const auto slash = key.find('/');
        const std::string group = slash == std::string::npos ? std::string() : key.substr(0, slash);
        if (known == std::end(kAllKeys)) {
            const bool knownGroup = std::any_of(std::begin(kAllKeys), std::end(kAllKeys), [&](const Key& k) {
                // Comparing with the slash included keeps the group "serv" from matching
                // "server/host", whose first five characters are "serve" and not "serv/".
                return !group.empty() && std::string_view(k.iniKey).substr(0, group.size() + 1) == group + "/";
            });
            if (group.empty())
                out.push_back(where + key + cp(" está fora de um grupo e é ignorada; ponha-a sob [process], [server] ou [reports]."));
            else if (!knownGroup && groupsTold.insert(group).second)
                out.push_back(where + "[" + group +
                              cp("] não é um grupo de configuração e suas chaves são ignoradas; os grupos são [process], [server] e [reports]."));
            else if (knownGroup)
                out.push_back(where + "[" + group + "] " + key.substr(slash + 1) +
                              cp(" não é uma configuração e é ignorada; as configurações estão em dgx-host --help."));
            continue;
        }
        if (iniText(ini.value(name)).trimmed().isEmpty())
            out.push_back(where + keyLabel(*known) + cp(" está vazia e é ignorada; informe um valor ou remova a linha."));
    }
    return out;
}

void WarnAboutSettingsFiles()
{
    // Once per process: settings are read afresh at every call, and the same file would be told
    // of again and again.
    static bool told = false;
    if (told) return;
    // Set before the files are read, so an exception on the way does not bring the warnings back
    // at the next lookup.
    told = true;
    for (const std::string& file : SettingsFiles())
        for (const std::string& warning : SettingsFileWarnings(file))
            std::fprintf(stderr, "%s: aviso: %s\n", ProductFolder(), toUtf8(warning).c_str());
}

std::vector<std::string> SettingsFiles()
{
    const std::string relative = std::string("/") + ProductFolder() + "/client.ini";
    std::vector<std::string> files;
    std::string home = envValue("XDG_CONFIG_HOME");
    if (home.empty()) home = QDir::homePath().toStdString() + "/.config";
    // The user's folder goes first, so its values win over those of the system folders in lookup.
    files.push_back(home + relative);
    std::string dirs = envValue("XDG_CONFIG_DIRS");
    if (dirs.empty()) dirs = "/etc/xdg";
    // Empty parts are dropped: "/a::/b" gives two files. Whether a file exists is left to the
    // functions that read it.
    for (const QString& dir : QString::fromStdString(dirs).split(u':', Qt::SkipEmptyParts))
        files.push_back(dir.toStdString() + relative);
    return files;
}

std::string ProcessBranch() { return textSetting(kBranch, "0001", "informe o código da filial"); }

std::string ServerHost() { return textSetting(kHost, "127.0.0.1", "informe o nome ou endereço do servidor"); }

int ServerPort()
{
    // The range check makes the cast exact: 70000 is refused here, before a caller narrows the
    // port to 16 bits.
    return static_cast<int>(integerSetting(kPort, 47512, 1, 65535, "a porta deve ser um número de 1 a 65535"));
}

int CallTimeoutMs()
{
    return static_cast<int>(integerSetting(kTimeout, 15000, 1, 3600000,
                                           "o tempo limite deve ser um número de 1 a 3600000 milissegundos"));
}

std::uint32_t MaxFrameBytes()
{
    // Read as 64 bits because the upper limit, 4294967295, is the largest std::uint32_t and does
    // not fit a 32-bit int. The default comes to 67108864 bytes.
    return static_cast<std::uint32_t>(integerSetting(
        kMaxFrame, 64ll * 1024 * 1024, 1024, 4294967295ll, "o limite deve ser um número de 1024 a 4294967295 bytes"));
}

std::string ReportDir()
{
    return textSetting(kReportDir, DGX_DEFAULT_REPORT_DIR, "informe o diretório dos relatórios");
}

std::string ServerCaFile()
{
    // Unset and blank both give an empty string, with no default and no error, unlike textSetting.
    const auto f = lookup(kCaFile);
    return f ? std::string(TrimBlanks(f->value)) : std::string();
}

std::string ServerToken()
{
    // Bypasses lookup, so neither a variable nor an option can supply the token. The files go in
    // the same order, and the first one that yields a token ends the search.
    for (const std::string& file : SettingsFiles()) {
        const QFileInfo info(QString::fromStdString(file));
        if (!info.isFile()) continue;
        const QSettings ini(info.filePath(), QSettings::IniFormat);
        const QString token = ini.value(QString::fromLatin1(kToken.iniKey)).toString().trimmed();
        if (token.isEmpty()) continue;
        static bool warned = false;
        // Concerns the file the token came from, is printed once per process, and does not keep
        // the token from being returned.
        if (!warned && (info.permissions() & (QFileDevice::ReadGroup | QFileDevice::ReadOther))) {
            warned = true;
            std::fprintf(stderr,
                         "%s: aviso: %s guarda o token de cliente e pode ser lido por outros "
                         "usuários; restrinja-o ao dono (chmod 600).\n",
                         ProductFolder(), file.c_str());
        }
        return fromQStringLossy(token);
    }
    return {};
}

}  // namespace pf::settings

namespace pf {

std::string FiliProc() { return settings::ProcessBranch(); }
// The bare host setting: no scheme, port or path is added to it.
std::string WebURL() { return settings::ServerHost(); }
int WebPort() { return settings::ServerPort(); }

}  // namespace pf
