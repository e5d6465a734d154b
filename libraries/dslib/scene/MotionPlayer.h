#pragma once
// The movie (motion) player, its per-texture companion and the viewport.
// This device has no motion format: loading a motion and every texture and
// drawing operation do nothing, so a player never holds motion data, stays
// at frame 0 and draws nothing. Code written against them compiles and runs
// harmlessly.

#include "dslib/core/FixedPoint.h"
#include "dslib/core/Object.h"
#include "dslib/data/ResourceLoader.h"

#include <cstdint>
#include <memory>
#include <string>

namespace dslib {

class MotionTexture {
public:
    MotionTexture() = default;
    ~MotionTexture();
    MotionTexture(const MotionTexture&) = delete;
    MotionTexture& operator=(const MotionTexture&) = delete;

    void init(const std::string& name) { (void)name; }
    void setFrame(unsigned frame) { (void)frame; }
    void bind() {}
    void unbind() {}
    // Drops the texture's load (when it holds one) and clears its values.
    void deinit();

private:
    ResourceRef<ResourceData, 0> m_texture;
    bool m_loaded = false;
    std::uint32_t m_values[2] = {0, 0};
};

class MotionPlayer : public Object {
public:
    using CommandCallback = void (*)(const void* payload);

    MotionPlayer();
    ~MotionPlayer() override;

    void init() {}
    void loadCutscene(const std::string& name) { (void)name; }
    void render() override {}
    void update() override;
    void rewind();
    void deinit();

    void setCommandCallback(CommandCallback callback) { m_callback = callback; }
    void setLooping(bool looping) { m_looping = looping; }
    unsigned getFrame() const { return m_frame; }
    bool hasMotion() const { return m_header != nullptr; }

private:
    ResourceRef<ResourceData, 0> m_motionData;
    std::unique_ptr<MotionTexture[]> m_textures;
    const std::uint8_t* m_header = nullptr;
    const std::uint8_t* m_command = nullptr;
    [[maybe_unused]] const std::uint8_t* m_frameCommand = nullptr;
    const std::uint8_t* m_firstCommand = nullptr;
    CommandCallback m_callback = nullptr;
    [[maybe_unused]] std::int32_t m_framePeriod = fx::ONE; // 20.12
    [[maybe_unused]] std::int32_t m_time = 0;              // 20.12
    std::uint16_t m_frame = 0;
    bool m_looping = false;
};

class Viewport {
public:
    void render() {}
};

} // namespace dslib
