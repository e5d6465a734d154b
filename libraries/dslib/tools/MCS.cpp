/*
 * Gives callers a usable stream for whatever channel they ask for, runs the vertical-blank hook,
 * and flushes a string buffer by handing its text to MCS::write.
 */
#include "dslib/tools/MCS.h"

namespace dslib {

MCS::HookFunction MCS::m_spPollFn = nullptr;
MCS::HookFunction MCS::m_spCartFn = nullptr;
MCS::HookFunction MCS::m_spVBlankFn = nullptr;

namespace {

std::stringstream& dummyStream()
{
    static std::stringstream s_dummyStream;
    return s_dummyStream;
}

} // namespace

std::istream& MCS::getInStream(std::uint16_t)
{
    return dummyStream();
}

std::ostream& MCS::getOutStream(std::uint16_t)
{
    return dummyStream();
}

bool MCS::vBlankInterrupt(void*)
{
    if (!m_spVBlankFn) return false;
    m_spVBlankFn();
    return true;
}

int MCSStringBuf::sync()
{
    const std::string text = str();
    if (!text.empty()) {
        MCS::write(m_channel, text.data(), static_cast<unsigned>(text.size()));
        // Emptied after sending, so that the next flush, or the one in the destructor, does not
        // send the same text again.
        str(std::string());
    }
    return 0;
}

} // namespace dslib
