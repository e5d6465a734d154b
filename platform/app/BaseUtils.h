#pragma once
// Small file and text helpers of the platform.

#include <glibmm/ustring.h>

class BaseUtils {
public:
    static BaseUtils* Instance();

    // True when path names an existing regular file.
    static bool FileExists(const Glib::ustring& path);
    // The decimal text of value.
    static Glib::ustring itoa(int value);

private:
    BaseUtils() = default;
};
