#pragma once

// A smooth trail behind a moving pair of points (the two edges of a ribbon).
// Once per frame the ribbon asks its sample source for the current pair,
// keeps the samples in a bounded ring, fills gaps with up to nine points on a
// Kochanek-Bartels (Hermite) curve, refines the newest segment once the next
// sample is known, lets every sample but the newest fall under gravity onto a
// floor, keeps segments no longer than a maximum length, and can let samples
// expire by age. Samples are stored relative to the ribbon's position, in 3D
// units with y up; all arithmetic is 20.12 fixed point.
//
// Drawing: the ladder of edge lines and rungs, RENDER_PIXELS_PER_UNIT pixels
// per unit with the units' origin at the screen's bottom-left corner (y up),
// coloured by the colour source when one is set.

#include "dslib/core/Delegate.h"
#include "dslib/core/FixedPoint.h"
#include "dslib/core/Object.h"
#include "dslib/core/Vector.h"
#include "dslib/data/ResourceLoader.h"
#include "dslib/data/SpriteResourceData.h"

#include <cstdint>
#include <vector>

namespace dslib {
namespace ribbon {

class Ribbon : public Object {
public:
    using Fx = X<int, 12u>;
    using Vec = basic_uVector<int>;

    enum SampleSide { SIDE_A = 0, SIDE_B = 1 };
    enum Flags : std::uint8_t { FLAG_REFINE = 1, FLAG_CLAMP_LENGTH = 2, FLAG_TEXTURE_MAPPED = 8 };

    struct RibbonSample {
        Vec a, b;
        Vec aEndTangent, bEndTangent;
        Vec aStartTangent, bStartTangent;
        Vec velocity;
        Fx age;
    };
    struct RibbonSampleStorage {
        Fx vx, vy, vz, age;
    };

    using Texture = ResourceRef<SpriteResourceData, 1>;
    using SampleSource = Delegate<bool(Vec&, Vec&)>;
    using ColourSource = Delegate<unsigned short(unsigned, unsigned)>;
    using TexCoordSource = Delegate<Vec(unsigned, unsigned, SampleSide)>;
    using TexMappingNotification = Delegate<void(unsigned, unsigned)>;

    static constexpr int DEFAULT_GRAVITY = 4;
    static constexpr int DEFAULT_WIDTH = 1577;
    static constexpr unsigned MAX_SUBDIVISIONS = 9;
    static constexpr int RENDER_PIXELS_PER_UNIT = 32;

    Ribbon(SampleSource source, ColourSource colour);
    Ribbon(const Ribbon&) = delete;
    Ribbon& operator=(const Ribbon&) = delete;

    void update() override;
    void render() override;
    // The ribbon moves only through reCenterRibbon.
    void setPosition(const basic_sVector<int>&) override {}
    void reCenterRibbon(const basic_sVector<int>& centre);
    // A capacity of 0 is refused.
    void setMaxSegmentCount(unsigned count);
    void setTexture(const ResourceRef<SpriteResourceData, 0>& texture, unsigned value1, unsigned value2);
    void setTextureMapped(const ResourceRef<SpriteResourceData, 0>& texture, TexCoordSource coords,
                          TexMappingNotification notification, unsigned value1, unsigned value2);
    void setupTexture() {}

    // Ring.
    void pushBack(const RibbonSample& sample);
    void popFront();
    void popBack();
    RibbonSample& front();
    RibbonSample& back();
    // The sample `index` places after the oldest (0 is the oldest).
    const RibbonSample& at(unsigned index) const;
    unsigned getSampleCount() const { return m_count; }
    unsigned getMaxSegmentCount() const { return m_maxSegments; }
    unsigned getLastSubdivisionCount() const { return m_lastSubdivisions; }

    // Geometry.
    static Vec getSampleCenter(const RibbonSample& sample);
    static Fx getDistance(const RibbonSample& a, const RibbonSample& b);
    bool insideThreshold(const RibbonSample& a, const RibbonSample& b) const;
    unsigned getSubdivisions(const RibbonSample& a, const RibbonSample& b) const;
    void clampLength(RibbonSample& sample, const RibbonSample& reference) const;
    void applyPhysics(RibbonSample& sample, Fx gravity) const;
    void applyVelocity(RibbonSample& sample) const;
    Vec predictNext(const Vec& value, Vec* table) const;
    void setFinalTans(const RibbonSample& previous, RibbonSample& current, const RibbonSample& next) const;
    void setPredictiveTans(const RibbonSample& previous, RibbonSample& current);
    void pushPredictedPoints(const RibbonSample& from, unsigned count, const RibbonSample& to);
    void pushFinalPoints(const RibbonSample& from, unsigned count, const RibbonSample& to,
                         std::vector<RibbonSampleStorage>& storage);
    void insertSample(const RibbonSample& sample);
    void liveResize(unsigned capacity);

    std::uint8_t getFlags() const { return m_flags; }
    void setFlags(std::uint8_t flags) { m_flags = flags; }
    Fx getFloorHeight() const { return m_floorHeight; }
    Fx getMaxSegmentLength() const { return m_maxSegmentLength; }

private:
    // One interpolated point of a side on the Hermite curve between two samples.
    RibbonSample interpolate(const RibbonSample& from, const RibbonSample& to, Fx u) const;

    Texture m_texture;
    unsigned m_textureValues[2] = {0, 0};
    SampleSource m_source;
    ColourSource m_colourSource;
    TexCoordSource m_texCoordSource;
    TexMappingNotification m_texMappingNotification;
    unsigned m_count = 0;
    unsigned m_write = 0;
    unsigned m_read = 0;
    unsigned m_maxSegments = 50;
    Fx m_maxSegmentLength = Fx::fromRaw(819);
    unsigned m_lastSubdivisions = 0;
    Fx m_lifetime;
    Fx m_timeStep = Fx::fromRaw(fx::ONE);
    Fx m_tension, m_continuity, m_bias;
    Fx m_tangentScale = Fx::fromRaw(2048);
    Fx m_gravity = Fx::fromRaw(DEFAULT_GRAVITY);
    Fx m_floorHeight = Fx::fromRaw(819);
    Fx m_insertionThreshold = Fx::fromRaw(819);
    Fx m_width = Fx::fromRaw(DEFAULT_WIDTH);
    // Prediction state per tangent kind: side A end, side A start, side B end, side B start.
    Vec m_tables[4][4];
    std::vector<RibbonSample> m_ring;
    std::vector<RibbonSampleStorage> m_rebuild;
    std::uint8_t m_flags = FLAG_REFINE | FLAG_CLAMP_LENGTH;
    bool m_floorClamp = true;
};

} // namespace ribbon
} // namespace dslib
