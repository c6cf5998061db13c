/*
 * Checks the loader's search through a list of paths. The built package must yield its IniProc, a
 * list where nothing loads must throw an error naming both paths and the --package option, and a
 * real library without IniProc must be refused as well.
 */
#include "PackageLoader.h"

#include <gtest/gtest.h>



namespace {

std::string binDir() { return DGX_TEST_BIN_DIR; }

TEST(PackageLoader, FindsTheBuiltPackageAndItsPlainEntry)
{
    dgx::host::PackageLoader loader(dgx::host::DefaultPackagePaths(binDir()));
    EXPECT_NE(loader.IniProc(), nullptr);
}

TEST(PackageLoader, NamesEveryPathTriedWhenNoneLoads)
{
    try {
        dgx::host::PackageLoader loader({"/nonexistent/a.so", "/nonexistent/b.so"});
        FAIL() << "loaded nothing without an error";
    } catch (const std::runtime_error& e) {
        const std::string msg = e.what();
        EXPECT_NE(msg.find("/nonexistent/a.so"), std::string::npos);
        EXPECT_NE(msg.find("/nonexistent/b.so"), std::string::npos);
        EXPECT_NE(msg.find("--package"), std::string::npos);
    }
}

TEST(PackageLoader, RefusesALibraryWithoutIniProc)
{
    // Any shared library of the build that is not the package will do.
    EXPECT_THROW(dgx::host::PackageLoader({binDir() + "/../lib/libpf_core.so"}), std::runtime_error);
}

}  // namespace
