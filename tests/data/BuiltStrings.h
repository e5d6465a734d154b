#pragma once
// A fixture that reads the built string tables: the engine's file manager on
// the demo data's install folder with its packed archive registered, and the
// localisation and string services the title's code looks up, in English.

#include "dslib/core/GlobalTable.h"
#include "dslib/data/FileMan.h"
#include "dslib/data/Localization.h"
#include "dslib/data/Strings.h"
#include "port/Files.h"
#include "support/ResourceServices.h"

#include <gtest/gtest.h>

namespace datatest {

class BuiltStringTables : public ::testing::Test {
protected:
    void SetUp() override
    {
        DSLIBI_InitFS(GLYPHMILL_INSTALL_DATA_DIR "/");
        theDSLib->fileMan = &fileMan;
        theDSLib->localization = &localization;
        theDSLib->strings = &strings;
        ASSERT_TRUE(fileMan.registerArchive("/fs.arc", true)) << "the demo data is built";
        localization.setLanguage(0);
    }
    void TearDown() override
    {
        theDSLib->strings = nullptr;
        theDSLib->localization = nullptr;
        theDSLib->fileMan = nullptr;
    }

    testsupport::ResourceServices services{true};
    dslib::FileMan fileMan;
    dslib::Localization localization;
    dslib::Strings strings{5};
};

} // namespace datatest
