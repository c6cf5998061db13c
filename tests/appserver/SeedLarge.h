#pragma once
#include "RunProgram.h"
#include "ServerProcess.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>

// Fills the server's SQLite file, before it starts, with the benchmark's data of this many
// clients (the server's own --seed-large), for tests that need replies long enough to go in pieces.
inline void SeedLarge(dgx::test::ServerProcess& server, int clients)
{
    const std::string config = server.Folder() + "/seed.ini";
    std::ofstream{config};
    const ProgramRun run = RunProgram({dgx::test::ServerProcess::Executable("appserver"), "--config", config,
                                       "--sqlite-path", server.DatabasePath(), "--seed-large", std::to_string(clients)});
    ASSERT_EQ(run.exitCode, 0) << run.err;
}
