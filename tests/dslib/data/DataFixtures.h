#pragma once

// Shared set-up for the data tests: a temporary install folder on disk and the
// data services wired to fresh instances.

#include "dslib/core/GlobalTable.h"
#include "dslib/core/Memory.h"
#include "dslib/data/FileMan.h"
#include "dslib/data/Localization.h"
#include "dslib/data/Strings.h"
#include "lib/Bytes.h"
#include "port/Files.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

namespace datatest {

// The shared temporary folder (tests/support/TempDir.h).
using TempDir = testsupport::TempDir;

// The engine's memory layer registers its one heap at start-up.
inline void ensureMemory()
{
    if (dslib::Memory::getHeapCount() == 0) dslib::Memory::init(false);
}

inline writer::Bytes bytesOf(const std::string& s)
{
    return writer::Bytes(s.begin(), s.end());
}

// A temporary install folder with the file manager, localisation and string
// service installed; language 0 cached once the strings service exists.
class DataServicesTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ensureMemory();
        DSLIBI_InitFS((dir.path().string() + "/").c_str());
        fileMan = std::make_unique<dslib::FileMan>();
        theDSLib->fileMan = fileMan.get();
        localization = std::make_unique<dslib::Localization>();
        theDSLib->localization = localization.get();
        strings = std::make_unique<dslib::Strings>(5);
        theDSLib->strings = strings.get();
    }
    void TearDown() override
    {
        theDSLib->strings = nullptr;
        theDSLib->localization = nullptr;
        theDSLib->fileMan = nullptr;
    }

    // The first language change once the string service exists caches the
    // language folder, as start-up does.
    void cacheEnglish() { localization->setLanguage(0); }

    TempDir dir;
    std::unique_ptr<dslib::FileMan> fileMan;
    std::unique_ptr<dslib::Localization> localization;
    std::unique_ptr<dslib::Strings> strings;
};

// Reads the whole of an open file.
inline writer::Bytes readAll(dslib::File& f)
{
    writer::Bytes out(f.getLength());
    out.resize(f.readRaw(out.data(), static_cast<std::uint32_t>(out.size())));
    return out;
}

} // namespace datatest
