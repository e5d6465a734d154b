/*
 * Supplies the defaults a kind of File may keep: the async calls forward to readRaw and writeRaw,
 * and getTempData follows an overridden getData.
 */
#include "dslib/data/File.h"

namespace dslib {

File::~File() = default;

std::uint32_t File::getTypeFlags() const
{
    return 0;
}

const void* File::getData() const
{
    return nullptr;
}

const void* File::getTempData() const
{
    return getData();
}

std::uint32_t File::readAsync(void* buffer, std::uint32_t count)
{
    return readRaw(buffer, count);
}

std::uint32_t File::writeAsync(const void* buffer, std::uint32_t count)
{
    return writeRaw(buffer, count);
}

void File::flush()
{}

} // namespace dslib
