/*
 * Runs the built jsoncheck program as a separate process on small JSON files in a temporary
 * folder, and compares its exit status and printed text with what a caller of the tool would see.
 */
#include "support/RunCommand.h"
#include "support/TempDir.h"
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

namespace jsoncheck_test {

namespace fs = std::filesystem;

namespace {

testsupport::CommandRun runJsoncheck(const std::string& args)
{
    return testsupport::runCommand(std::string(GLYPHMILL_BINARY_DIR) + "/tools/jsoncheck " + args);
}

TEST(Jsoncheck, ReportsTheReadersErrorWithLineAndColumn)
{
    testsupport::TempDir folder("jsoncheck");
    const fs::path dir = folder.path();
    fs::create_directories(dir);
    std::ofstream(dir / "good.json") << R"({"topMenu":{"title":{"position":[1,2]}}})";
    // The second line is two blanks, "b" in columns 3 to 5, a blank, then the 2 in column 7, where
    // the reader expects the colon.
    std::ofstream(dir / "bad.json") << "{\"a\":1,\n  \"b\" 2}";

    const testsupport::CommandRun good = runJsoncheck((dir / "good.json").string());
    EXPECT_EQ(0, good.status);
    EXPECT_EQ("", good.output);

    // The good file goes first to show that it adds no text and that one bad file is enough for
    // status 1.
    const testsupport::CommandRun bad = runJsoncheck((dir / "good.json").string() + " " + (dir / "bad.json").string());
    EXPECT_EQ(1, bad.status);
    EXPECT_EQ((dir / "bad.json").string() + ":\n* Line 2, Column 7\n  Missing ':' after object member name\n",
              bad.output);

    const testsupport::CommandRun missing = runJsoncheck((dir / "missing.json").string());
    EXPECT_EQ(1, missing.status);
    EXPECT_NE(std::string::npos, missing.output.find("cannot read"));
    fs::remove_all(dir);
}

} // namespace

} // namespace jsoncheck_test
