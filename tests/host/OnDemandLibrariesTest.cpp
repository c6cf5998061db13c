// The host starts without what only some uses need (encryption, spreadsheets, printing), and
// loads it on the first such use, or says which file is missing and what to do.
#include "basescreen/SessionPrinting.h"
#include "core/Exceptions.h"
#include "core/OnDemandLibrary.h"
#include "midtier/TlsChannel.h"
#include "reportkit/ReportWorkbook.h"

#include <QFile>

#include <gtest/gtest.h>

#include <string>

namespace {

// Searches the process's own memory map, where Linux lists the path of each mapped file. The name
// matches as a substring, so a version suffix does not matter. A map that cannot be read counts as
// not mapped.
bool mapped(const char* library)
{
    QFile maps(QStringLiteral("/proc/self/maps"));
    if (!maps.open(QIODevice::ReadOnly)) return false;
    return maps.readAll().contains(library);
}

// This program links what dgx-host links.
TEST(OnDemandLibraries, TheHostStartsWithoutThem)
{
    // Holds only while nothing in this process has used the libraries yet, so this test has to run
    // before the one that loads them.
    for (const char* library : {"libQt6Network", "libproxy", "libgssapi_krb5", "libxlsxwriter", "libcrypto",
                                "libpf_tlslink", "libpf_xlsx", "libQt6PrintSupport", "libpf_printing"})
        EXPECT_FALSE(mapped(library)) << library << " is loaded before anything uses it";
}

TEST(OnDemandLibraries, EachIsLoadedOnItsFirstUse)
{
    struct Case {
        const char* file;
        const char* entry;
        const char* brings;
    };
    for (const Case& c : {Case{pf::link::kTlsLibraryFile, pf::link::kTlsLibraryEntry, "libQt6Network"},
                          Case{pf::kXlsxLibraryFile, pf::kXlsxLibraryEntry, "libxlsxwriter"},
                          Case{pf::kPrintingLibraryFile, pf::kPrintingLibraryEntry, "libQt6PrintSupport"}}) {
        // Shows that the mapping seen below comes from this case's call and not from an earlier
        // one.
        ASSERT_FALSE(mapped(c.brings)) << c.file;
        EXPECT_NE(pf::OnDemandEntry(c.file, c.entry, "test"), nullptr) << c.file;
        EXPECT_TRUE(mapped(c.file)) << c.file;
        EXPECT_TRUE(mapped(c.brings)) << c.file;
        // Found again without loading anew.
        EXPECT_EQ(pf::OnDemandEntry(c.file, c.entry, "test"), pf::OnDemandEntry(c.file, c.entry, "test"));
    }
}

// Covers two failures: a file that does not exist, and a file that loads but lacks the entry asked
// for.
TEST(OnDemandLibraries, WhatCannotBeLoadedIsNamedWithTheRemedy)
{
    struct Case {
        const char* file;
        const char* entry;
        const char* says;
    };
    for (const Case& c : {Case{"libpf_missing.so", "entry", "libpf_missing.so"},
                          Case{pf::link::kTlsLibraryFile, "pf_no_such_entry", "pf_no_such_entry"}}) {
        try {
            // The third argument names the use that needed the library, and the message has to
            // repeat it.
            pf::OnDemandEntry(c.file, c.entry, "a prova");
            // Reached only when no exception was thrown.
            ADD_FAILURE() << c.file << " " << c.entry << " was found";
        } catch (const pf::Exception& e) {
            const std::string message = e.message();
            EXPECT_NE(message.find(c.says), std::string::npos) << message;
            EXPECT_NE(message.find("a prova"), std::string::npos) << message;
            EXPECT_NE(message.find("Reinstale o pacote do cliente"), std::string::npos) << message;
        }
    }
}

}  // namespace
