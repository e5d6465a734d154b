#pragma once
// Shared helpers of the script tests: scripts are written as readable
// source and assembled with the same assembler the data build uses.

#include "dslib/ui/script/ScriptData.h"
#include "dslib/ui/script/ScriptPlayer.h"
#include "lib/ScriptAssembler.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace scripttest {

inline std::unique_ptr<dslib::ScriptData> assemble(const std::string& source)
{
    const writer::Bytes bytes = writer::assembleScript(source, "test.script");
    auto data = dslib::ScriptData::load(bytes.data(), bytes.size());
    EXPECT_TRUE(data) << source;
    return data;
}

// Global variables outlive every player: each test starts without any.
class ScriptTest : public ::testing::Test {
protected:
    void SetUp() override { dslib::ScriptPlayer::ms_globalVariables.clear(); }
    void TearDown() override { dslib::ScriptPlayer::ms_globalVariables.clear(); }
};

} // namespace scripttest
