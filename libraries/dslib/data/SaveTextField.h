#pragma once

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

namespace dslib {

// A text in a fixed-width field of a save stream: written zero-padded (cut to
// the width), read back up to its first zero byte.
template <class Stream>
void serializeTextField(Stream& stream, std::string& text, std::uint32_t width)
{
    if (width == 0) return;
    if (stream.isReading()) {
        std::vector<char> field(std::size_t(width) + 1, '\0');
        stream.serialize(static_cast<void*>(field.data()), width);
        text.assign(field.data());
    } else {
        const std::uint32_t used = static_cast<std::uint32_t>(std::min<std::size_t>(text.size(), width));
        std::vector<char> field(text.begin(), text.begin() + used);
        if (used) stream.serialize(static_cast<void*>(field.data()), used);
        stream.fill(0, width - used);
    }
}

} // namespace dslib
