#pragma once
#include "core/Api.h"

#include <cstdint>
#include <string>
#include <vector>

// The client's settings: where the application server is, which branch the application works
// for, the limits of the server link and where the report definitions lie.
//
// Each value is looked up afresh on every call, in this order: its environment variable, the
// user's file $XDG_CONFIG_HOME/dgx51200/client.ini (~/.config/dgx51200/client.ini without
// XDG_CONFIG_HOME), the system files dgx51200/client.ini under each folder of $XDG_CONFIG_DIRS
// (/etc/xdg without it), then the built-in default. An environment variable set to empty text
// counts as not set. A value that is not valid throws pf::Exception naming the key and the
// variable or file it came from; a wrong setting is never replaced by the default in silence.
namespace pf::settings {

// The process branch code. DGX_PROCESS_BRANCH, [process] branch; default "0001".
PF_API std::string ProcessBranch();
// The application server's host name or address. DGX_SERVER_HOST, [server] host; default "127.0.0.1".
PF_API std::string ServerHost();
// The application server's TCP port, 1 to 65535. DGX_SERVER_PORT, [server] port; default 47512.
PF_API int ServerPort();
// How long a call may wait for its reply, in milliseconds (1 to 3600000).
// DGX_CALL_TIMEOUT_MS, [server] call_timeout_ms; default 15000.
PF_API int CallTimeoutMs();
// The largest frame taken from or sent to the server, in bytes (1024 to 4294967295).
// DGX_MAX_FRAME_BYTES, [server] max_frame_bytes; default 67108864 (64 MiB).
PF_API std::uint32_t MaxFrameBytes();
// The folder of the report definitions. DGX_REPORT_DIR, [reports] dir; default the installed
// share/dgx51200/reports.
PF_API std::string ReportDir();

// The PEM file of the authority that signed the application server's certificate; when set, the
// link is TLS and the server must show a certificate it signed for the host dialled.
// DGX_SERVER_CA_FILE, [server] ca_file; default empty (plain link, for this machine's server).
PF_API std::string ServerCaFile();
// The client's token for a server that lets in only known clients: [server] token of the first
// settings file that has one; never from the environment. Warns once on standard error when
// that file can be read by other users. Default empty.
PF_API std::string ServerToken();

// The settings files in the order they are consulted (whether or not they exist).
PF_API std::vector<std::string> SettingsFiles();

// What a settings file holds that no setting reads: keys outside a group, unknown groups and
// keys, empty values; one text per mistake, naming the file and the key. Empty when the file is
// absent or unreadable (reading it then fails with its own message).
PF_API std::vector<std::string> SettingsFileWarnings(const std::string& file);
// Writes the warnings of every settings file to standard error, once per process; the first
// reading of any setting does it, so a mistake is never passed over in silence.
PF_API void WarnAboutSettingsFiles();
// A value of variable that came from the command-line option given (e.g. "--server-port") is
// named by that option in messages.
PF_API void NameOption(const char* variable, const std::string& option);

}  // namespace pf::settings

namespace pf {

// The routines by which screens reach the settings.
PF_API std::string FiliProc();  // the process branch
PF_API std::string WebURL();    // the server host
PF_API int WebPort();           // the server port

}  // namespace pf
