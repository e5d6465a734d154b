/*
 * Captures standard output around the print functions and compares it byte for byte, then checks
 * the panics and the GL enum names. The print target is shared by the whole process, so a test
 * that redirects it has to set it back to stdout.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "port/Print.h"

namespace print_test {

TEST(Print, PrintfWritesFormattedTextToStandardOutput)
{
    testing::internal::CaptureStdout();
    OSi_Printf("Transition took %7d ms.\n", 42);
    // No newline is added by OSi_Printf: the second text ends right after 001f.
    OSi_Printf("%s|%04x", "ab", 0x1f);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "Transition took      42 ms.\nab|001f");
}

TEST(Print, LongTextIsCutAt4095Characters)
{
    const std::string text(5000, 'x');
    testing::internal::CaptureStdout();
    OSi_Printf("%s", text.c_str());
    EXPECT_EQ(testing::internal::GetCapturedStdout(), std::string(4095, 'x'));
}

TEST(Print, WarningEndsTheLineAndLogIgnoresItsArguments)
{
    testing::internal::CaptureStdout();
    // The file name and line number are not printed, and the newline comes from OSi_Warning
    // itself.
    OSi_Warning("file.cpp", 12, "low %d", 3);
    GLES11_Log("ignored %d", 1);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "low 3\nGLES11_Log \n");
}

TEST(Print, OutputCanBeRedirectedOrDropped)
{
    std::FILE* file = std::tmpfile();
    ASSERT_NE(file, nullptr);
    // Capturing starts before the redirection, so text that still went to standard output would
    // show up in the final comparison.
    testing::internal::CaptureStdout();
    OSi_SetPrintOutput(file);
    OSi_Printf("to the file %d\n", 1);
    OSi_Warning("file.cpp", 2, "warned");
    OSi_SetPrintOutput(nullptr);
    OSi_Printf("nowhere %d\n", 2);
    OSi_Warning("file.cpp", 3, "nowhere");
    OSi_SetPrintOutput(stdout);
    OSi_Printf("back %d\n", 3);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "back 3\n");
    // A stream that was written to must be repositioned before it is read.
    std::rewind(file);
    char text[64] = {};
    // 14 characters of the first line and 7 of the warning, newlines included, make 21. Reading
    // one byte less than the array holds keeps its last zero as the terminator.
    EXPECT_EQ(std::fread(text, 1, sizeof text - 1, file), 21u);
    EXPECT_STREQ(text, "to the file 1\nwarned\n");
    std::fclose(file);
}

TEST(Print, CheckGLErrorPrintsNothingWithoutErrors)
{
    testing::internal::CaptureStdout();
    checkGLError("here", "file.cpp", 1);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
}

TEST(PrintDeathTest, PanicStopsTheProgram)
{
    // EXPECT_DEATH runs its statement in a child process, so the test itself survives the first
    // panic and can try the second.
    EXPECT_DEATH(OSi_Panic("file.cpp", 3, "broken %d", 7), "");
    EXPECT_DEATH(OSi_TPanic("file.cpp", 3, "broken"), "");
}

TEST(Print, EnumNames)
{
    // The table mixes known values with gaps between them. The texture units are numbered in a
    // row, so unit 31 is 0x84C0 + 31 = 0x84DF. The fallback text ends in a space, which the
    // comparison includes.
    const struct {
        unsigned value;
        const char* name;
    } cases[] = {
        {0x0000, "GL_POINTS"},       {0x0001, "GL_LINES"},
        {0x0500, "GL_INVALID_ENUM"}, {0x0DE1, "GL_TEXTURE_2D"},
        {0x1701, "GL_PROJECTION"},   {0x3000, "GL_CLIP_PLANE0"},
        {0x4000, "GL_LIGHT0"},       {0x84C0, "GL_TEXTURE0"},
        {0x84DF, "GL_TEXTURE31"},    {0x8B9B, "GL_IMPLEMENTATION_COLOR_READ_FORMAT_OES"},
        {0x1234, "Unknown enum "},   {0x0100, "Unknown enum "}, // buffer bits are not enumerants
        {0xFFFF, "Unknown enum "},
    };
    for (const auto& c : cases)
        EXPECT_STREQ(GLES11_GetEnum(c.value), c.name) << std::hex << c.value;
}

} // namespace print_test
