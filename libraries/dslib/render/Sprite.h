#pragma once
// The console-era animset sprite: frames with delays, played forwards or
// backwards, looping or stopping on the end frame. Kinds derive from it for
// their own data; the title draws its sprites another way.

#include "dslib/core/Box.h"
#include "dslib/core/FixedPoint.h"
#include "dslib/core/Vector.h"

#include <cstdint>

namespace dslib {

class Sprite {
public:
    enum Type : std::uint8_t { TYPE_NONE = 0, TYPE_BILLBOARD = 1 };
    // Bits of the flag byte.
    enum : std::uint8_t { FLAG_BACKWARDS = 0x01, FLAG_MIRROR_X = 0x02, FLAG_MIRROR_Y = 0x04, FLAG_MAIN_ENGINE = 0x08 };
    // Bits of the play state.
    enum : std::uint8_t { PLAY_LOOP = 0x01, PLAY_PAUSED = 0x02, PLAY_BACKWARDS = 0x04 };

    using Fx = X<int, 12u>;
    using Box = basic_sBox<int>;

    explicit Sprite(Type type);
    virtual ~Sprite();
    Sprite(const Sprite&) = delete;
    Sprite& operator=(const Sprite&) = delete;

    virtual void setMainEngine(bool main);
    virtual bool hasAnimation(unsigned index) const;
    virtual void setAnimation(unsigned index);
    virtual unsigned getAnimation() const;
    virtual void setFrame(unsigned frame);
    virtual unsigned getTriggerEvent() const;
    virtual unsigned getFrameCount() const;
    virtual int getFrameDelay(unsigned frame) const;
    virtual basic_sVector<int> getCenter() const;
    virtual void play(bool backwards);
    virtual void pause();
    virtual void resume();
    virtual void render(const basic_sVector<int>& position, int depth) = 0;
    virtual void update();
    virtual const Box* getBoundingBox() const;
    virtual const Box* getAttackBoxes() const;
    virtual const Box* getAttackBox() const;
    virtual unsigned getAttackBoxCount() const;
    virtual const Box* getVulnerableBoxes() const;
    virtual const Box* getVulnerableBox() const;
    virtual unsigned getVulnerableBoxCount() const;
    virtual const Box* getVisibleBox() const;
    virtual void setScale(const basic_sVector<int>& scale);
    virtual void setUniformScale(Fx scale);

    Type getType() const { return m_type; }
    std::uint8_t getFlags() const { return m_flags; }
    void setFlag(std::uint8_t mask, bool on)
    {
        m_flags = static_cast<std::uint8_t>(on ? m_flags | mask : m_flags & ~mask);
    }
    std::uint8_t getPlayState() const { return m_playState; }
    unsigned getFrame() const { return m_frame; }
    int getFrameTimer() const { return m_frameTimer; }
    bool isPaused() const { return (m_playState & PLAY_PAUSED) != 0; }
    void setLooping(bool on)
    {
        m_playState = static_cast<std::uint8_t>(on ? m_playState | PLAY_LOOP : m_playState & ~PLAY_LOOP);
    }
    const basic_sVector<int>& getScale() const { return m_scale; }
    const basic_sVector<int>& getRotation() const { return m_rotation; }
    void setRotation(const basic_sVector<int>& r) { m_rotation = r; }
    std::uint16_t getOpacity() const { return m_opacity; }
    void setOpacity(std::uint16_t o) { m_opacity = o; }
    std::uint16_t getColor() const { return m_color; }
    void setColor(std::uint16_t c) { m_color = c; }
    // The hardware kind's colour table (count 15-bit colours, not owned) and
    // the byte offset of the palette start inside it (0 without a palette
    // header). An offset past the table leaves no palette.
    void setColorTable(std::uint16_t* table, unsigned count, std::uint16_t paletteStartBytes)
    {
        m_colorTable = table;
        m_colorCount = count;
        m_paletteStart = paletteStartBytes;
    }
    // The address of colour 0 of the palette (it may be odd); null without one.
    std::uint8_t* getPaletteBytes() const
    {
        return getPaletteSize() ? reinterpret_cast<std::uint8_t*>(m_colorTable) + m_paletteStart : nullptr;
    }
    // Colours from the palette start to the end of the table.
    unsigned getPaletteSize() const
    {
        return m_colorTable && m_paletteStart < m_colorCount * 2u ? (m_colorCount * 2u - m_paletteStart) / 2u : 0u;
    }

protected:
    std::uint32_t m_reserved[3] = {};
    basic_sVector<int> m_scale;
    basic_sVector<int> m_rotation;
    std::uint16_t m_opacity = fx::ONE;
    std::uint16_t m_color = 0x7FFF;
    std::uint8_t m_flags = 0;
    Type m_type;
    std::uint8_t m_cleared = 0;
    std::uint8_t m_playState = 0;
    std::uint8_t m_frame = 0;
    std::int8_t m_frameTimer = 0;
    std::uint16_t* m_colorTable = nullptr;
    unsigned m_colorCount = 0;
    std::uint16_t m_paletteStart = 0;
};

} // namespace dslib
