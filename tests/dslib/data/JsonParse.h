#pragma once
// Reading a text that must parse cleanly; a failure shows the reader's messages.

#include "dslib/data/JsonReader.h"

#include <gtest/gtest.h>

#include <string>

inline dslib::Json::JsonValue parseOk(const std::string& text)
{
    dslib::Json::JsonReader reader;
    dslib::Json::JsonValue root;
    EXPECT_TRUE(reader.parse(text, root)) << text << "\n" << reader.getFormatedErrorMessages();
    return root;
}
