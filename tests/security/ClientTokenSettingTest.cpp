/*
 * Checks what the client reads from its settings file about the server's token and CA file.
 * ClientIni writes a client.ini into a temporary folder and points the XDG variables there, so it
 * must exist before the settings are read and stay alive while they are.
 */
#include "core/Cp1252.h"
#include "utils/ClientSettings.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>

namespace {

// The client's own settings folder, holding a client.ini with the given text.
class ClientIni {
public:
    explicit ClientIni(const std::string& text)
    {
        const std::string folder = dir_.path().toStdString() + "/dgx51200";
        std::system(("mkdir -p '" + folder + "'").c_str());
        path_ = folder + "/client.ini";
        std::ofstream(path_) << text;
        setenv("XDG_CONFIG_HOME", dir_.path().toLocal8Bit().constData(), 1);
        // Names a folder that is not created, so system-wide settings on the test machine can't
        // mix in.
        setenv("XDG_CONFIG_DIRS", (dir_.path() + "/none").toLocal8Bit().constData(), 1);
    }
    ~ClientIni()
    {
        unsetenv("XDG_CONFIG_HOME");
        unsetenv("XDG_CONFIG_DIRS");
    }
    const std::string& Path() const { return path_; }

private:
    QTemporaryDir dir_;
    std::string path_;
};

TEST(ClientToken, ComesFromTheSettingsFileOnlyAndAFileOthersCanReadIsWarnedOf)
{
    ClientIni ini("[server]\nca_file=/etc/dgx51200/ca.pem\ntoken=abc-123\n");
    // A decoy: the value from the file must win over it.
    setenv("DGX_SERVER_TOKEN", "from-the-environment", 1);
    // Read permission for others is what should set off the warning, which has to name the file
    // and the remedy but not the token.
    QFile::setPermissions(QString::fromStdString(ini.Path()), QFile::ReadOwner | QFile::WriteOwner | QFile::ReadOther);
    testing::internal::CaptureStderr();
    EXPECT_EQ(pf::settings::ServerToken(), "abc-123");
    const std::string warning = testing::internal::GetCapturedStderr();
    unsetenv("DGX_SERVER_TOKEN");
    EXPECT_NE(warning.find(ini.Path()), std::string::npos) << warning;
    EXPECT_NE(warning.find("chmod 600"), std::string::npos) << warning;
    EXPECT_EQ(warning.find("abc-123"), std::string::npos) << warning;
    EXPECT_EQ(pf::settings::ServerCaFile(), "/etc/dgx51200/ca.pem");
}

TEST(ClientToken, NoSettingMeansAPlainLinkWithoutToken)
{
    ClientIni ini("[server]\nhost=127.0.0.1\n");
    EXPECT_EQ(pf::settings::ServerToken(), "");
    EXPECT_EQ(pf::settings::ServerCaFile(), "");
}

}  // namespace
