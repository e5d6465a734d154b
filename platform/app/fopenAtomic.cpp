#include "app/fopenAtomic.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <map>
#include <mutex>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace {

struct Pending {
    std::string target;
    std::string temp;
};

std::mutex s_mutex;
std::map<std::FILE*, Pending> s_open;

bool isWriteMode(const char* mode) {
    return mode && mode[0] == 'w';
}

std::string folderOf(const std::string& path) {
    std::size_t slash = path.rfind('/');
    if (slash == std::string::npos) return ".";
    if (slash == 0) return "/";
    return path.substr(0, slash);
}

void syncFolder(const std::string& folder) {
    int fd = open(folder.c_str(), O_RDONLY | O_DIRECTORY);
    if (fd >= 0) {
        fsync(fd);
        close(fd);
    }
}

} // namespace

extern "C" std::FILE* fopenAtomic(const char* path, const char* mode) {
    if (!path || !*path || !isWriteMode(mode)) return nullptr;
    std::string target = path;
    struct stat st;
    if (stat(path, &st) == 0 && S_ISDIR(st.st_mode)) return nullptr;

    std::string temp = target + ".tmpXXXXXX";
    int fd = mkstemp(temp.data());
    if (fd < 0) return nullptr;
    // Keep the permissions of the file being replaced; a new file gets the
    // usual ones.
    mode_t perms = 0644;
    if (stat(path, &st) == 0) {
        perms = st.st_mode & 07777;
    } else {
        mode_t mask = umask(0);
        umask(mask);
        perms = 0666 & ~mask;
    }
    fchmod(fd, perms);
    std::FILE* f = fdopen(fd, mode);
    if (!f) {
        close(fd);
        unlink(temp.c_str());
        return nullptr;
    }
    std::lock_guard<std::mutex> lock(s_mutex);
    s_open[f] = Pending{target, temp};
    return f;
}

extern "C" int fcloseAtomic(std::FILE* stream) {
    if (!stream) return EOF;
    Pending p;
    {
        std::lock_guard<std::mutex> lock(s_mutex);
        auto it = s_open.find(stream);
        if (it == s_open.end()) return std::fclose(stream);
        p = it->second;
        s_open.erase(it);
    }
    bool ok = std::fflush(stream) == 0 && !std::ferror(stream);
    ok = ok && fsync(fileno(stream)) == 0;
    ok = (std::fclose(stream) == 0) && ok;
    if (ok) ok = rename(p.temp.c_str(), p.target.c_str()) == 0;
    if (!ok) {
        int saved = errno;
        unlink(p.temp.c_str());
        errno = saved;
        return EOF;
    }
    syncFolder(folderOf(p.target));
    return 0;
}
