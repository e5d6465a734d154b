/*
 * Stateless path and number helpers; the path check follows symbolic links, so a link to a regular
 * file passes too.
 */
#include "app/BaseUtils.h"

#include <string>
#include <sys/stat.h>

BaseUtils* BaseUtils::Instance()
{
    static BaseUtils s_instance;
    return &s_instance;
}

bool BaseUtils::FileExists(const Glib::ustring& path)
{
    struct stat st;
    return !path.empty() && stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

Glib::ustring BaseUtils::itoa(int value)
{
    return Glib::ustring(std::to_string(value));
}
