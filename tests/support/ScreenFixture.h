#pragma once
// Runs the real screen, entered through IniProc as the host enters it, against a real
// application server process on a free loopback port.
#include "Cli_dgx51200.h"
#include "TfrmDevGerRel.h"
#include "ServerProcess.h"
#include "SharedServer.h"

#include "forms/DialogTestHooks.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace dgx::test {

using Cli_dgx51200::TfrmDevGerRel;

// One server for each suite; a test that kills it finds it started again by the next one.
class ScreenTest : public SharedServer<ScreenTest> {
protected:
    void SetUp() override;
    void TearDown() override;

    // Enters the package with the variant; once the screen is shown and waiting for the user,
    // runs whileOpen, then closes the screen (unless whileOpen closed or hid it). Returns when
    // IniProc has returned.
    void Enter(const pf::Variant& budget, const std::function<void(TfrmDevGerRel&)>& whileOpen);

    // Texts of the dialogs shown since the test began, as UTF-8.
    static std::vector<std::string> Messages();
    // The UTF-8 text of a Windows-1252 string, for readable assertions.
    static std::string U(const std::string& cp1252);
    // Windows-1252 of a UTF-8 literal.
    static std::string C(const std::string& utf8);

    static ServerProcess& Server() { return *server_; }
};

}  // namespace dgx::test
