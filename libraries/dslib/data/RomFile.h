#pragma once

// A file in the title's install folder, reached through the port layer.

#include "dslib/data/File.h"
#include "port/Files.h"

namespace dslib {

class RomFile : public File {
public:
    // path: a normalised path; one leading '/' is dropped and the rest is looked
    // up under the install folder.
    explicit RomFile(const char* path);
    ~RomFile() override;

    std::uint32_t getTypeFlags() const override { return kTypeDisk; }
    bool open(const char* name) override;
    void close() override;
    std::uint32_t readRaw(void* buffer, std::uint32_t count) override;
    std::uint32_t writeRaw(const void* buffer, std::uint32_t count) override;
    void flush() override;
    std::uint32_t getPosition() const override;
    void setPosition(int offset, Origin origin) override;
    std::uint32_t getLength() const override;
    File* clone() const override;

private:
    RomFile() = default;
    DSLIBI_FileInfo m_info{};
};

} // namespace dslib
