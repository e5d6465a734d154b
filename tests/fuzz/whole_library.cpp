// The launcher's check of a program library before dlopen, on any bytes: it
// reads the ELF header and program headers the file claims. A refusal is one
// line naming the file, and only a file that is a library of this machine's
// kind is ever refused (anything else is left for dlopen to name).

#include "FuzzHarness.h"

#include "launcher/WholeLibrary.h"

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>

namespace fuzz_whole_library {

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static const std::string path = fuzz::scratchFolder() + "/libtitle.so";
    {
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    }
    char why[512];
    std::memset(why, 0, sizeof why);
    if (launcher::HoldsWholeLibrary(path.c_str(), why, sizeof why)) {
        if (why[0] != '\0') std::abort(); // a reason given for a library passed
        return 0;
    }
    const bool elf = size >= SELFMAG && std::memcmp(data, ELFMAG, SELFMAG) == 0;
    if (!elf || why[sizeof why - 1] != '\0' || std::strchr(why, '\n') || !std::strstr(why, path.c_str())) std::abort();
    return 0;
}

} // namespace fuzz_whole_library
