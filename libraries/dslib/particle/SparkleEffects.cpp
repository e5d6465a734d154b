/*
 * Attaches a small particle system to an object so that sparkles appear over it and fade out. The
 * public functions choose the timing and the offset, and they all end in sparkly, which builds the
 * renderer, the particle object, the source and the three actions before adding the result to the
 * target. Sprites can also get an effect by preset number, through a function pointer that
 * installSparklePresets sets.
 */
#include "dslib/particle/SparkleEffects.h"

#include "dslib/core/GlobalTable.h"
#include "dslib/core/Object.h"
#include "dslib/data/ResourceManager.h"
#include "dslib/data/SpriteResourceData.h"
#include "dslib/particle/AnimSpriteRenderer.h"
#include "dslib/particle/Domains.h"
#include "dslib/particle/ParticleActions.h"
#include "dslib/particle/ParticleObject.h"
#include "dslib/render/BillboardNewSprite.h"
#include "dslib/scene/NewSpriteObject.h"
#include "dslib/world/NewSpriteGameObject.h"

namespace dslib::visual_effects {

// These pointers are read on each call, so changing one affects only effects created later. The
// order gives the animation index.
const char* g_pParticleAsset0 = "particles/sparkle";
const char* g_pParticleAsset1 = "particles/sparkle";
const char* g_pParticleAsset2 = "particles/sparkle";

namespace {

enum class Form { Basic, Bound };

constexpr std::uint8_t kSparkleRendererFlags = particle::AnimSpriteRenderer::NO_EFFECT;
// At a fall of 68 per update, alpha goes from 4096 to 152 after 58 updates and to 84 after 59, the
// first value below kFadedAlpha.
constexpr int kFadeStep = 68;
constexpr int kFadedAlpha = 128;

ResourceRef<SpriteResourceData, 0> sprite(const char* name)
{
    ResourceManager* manager = theDSLib ? theDSLib->resourceManager : nullptr;
    if (!manager || !name) return ResourceRef<SpriteResourceData, 0>();
    return ResourceRef<SpriteResourceData, 0>(manager->get(name));
}

void sparkly(Object* object, Form form, const basic_sVector<int>& offset, int a, int b)
{
    if (!object) return;
    Ref<particle::Renderer> renderer(new particle::AnimSpriteRenderer(kSparkleRendererFlags));
    auto* anims = static_cast<particle::AnimSpriteRenderer*>(renderer.get());
    for (const char* name : {g_pParticleAsset0, g_pParticleAsset1, g_pParticleAsset2})
        anims->addResource(sprite(name));

    // The Bound form uses the box only to work out the capacity; its sparkles are placed by the
    // object itself.
    const basic_sBox<int> box = form == Form::Basic ? object->getBoundingBox() : object->getAbsBoundingBox();
    // One sparkle per 256 square pixels; an inverted box holds none.
    const std::int64_t area =
        (std::int64_t(box.max.x.toInt()) - box.min.x.toInt()) * (std::int64_t(box.max.y.toInt()) - box.min.y.toInt());
    // A box of 64 by 32 pixels allows 8 sparkles, and one of 15 by 15 allows none, since 225 / 256
    // rounds down to 0.
    const unsigned capacity = area > 0 ? unsigned(std::min<std::int64_t>(area / 256, 0x7FFFFFFF)) : 0u;

    auto* sparkles = new particle::ParticleObject(capacity, renderer, 0,
                                                  form == Form::Basic ? particle::ParticleObject::FOLLOW_PARENT |
                                                                            particle::ParticleObject::MIRROR_VISIBLE |
                                                                            particle::ParticleObject::HIDE_WHEN_DISABLED
                                                                      : particle::ParticleObject::MIRROR_VISIBLE);
    sparkles->setFlags(sparkles->getFlags() | Object::FLAG_ACTIVE | Object::FLAG_VISIBLE | Object::FLAG_OWNED);
    particle::ParticleSystem& system = sparkles->m_particleSystem;

    Ref<particle::Domain> where;
    if (form == Form::Basic)
        where = Ref<particle::Domain>(
            new particle::AABox(particle::Box3(particle::Vec3(box.min + offset), particle::Vec3(box.max + offset))));
    else
        where = Ref<particle::Domain>(new particle::BoundObject(*object));
    // Only the position is given, so sparkles are born motionless, at full size and fully opaque.
    particle::Source source(where, {}, {}, {}, {}, {}, {}, {}, {});
    // The upper end is the last raw value whose whole part is 2; 0x3000 would select a fourth
    // animation, and only three are added.
    source.m_animation = Ref<particle::Domain>(new particle::LineSegment(0, 0x2FFF)); // animation 0, 1 or 2

    // Pauses of 0 to a + b updates (the lower end is a - b raw units, below one update).
    Ref<particle::Domain> delay(
        new particle::LineSegment(int(std::int64_t(a) - b), int((std::int64_t(a) + b + 1) * fx::ONE - 1)));
    Ref<particle::Domain> count(new particle::LineSegment(1, 0x1FFF)); // 0 or 1 sparkle
    // The order matters. A new sparkle is already in the range StepAlpha gets, so it starts to
    // fade in the update that creates it, and DestroyAlpha then tests the alpha just stepped. The
    // action keeps the address of the system that holds it, which works because a ParticleSystem
    // cannot be copied.
    system.m_actions.push_back(Ref<particle::Action>(new particle::RandomCreate(source, &system, delay, count)));
    system.m_actions.push_back(Ref<particle::Action>(new particle::StepAlpha(0, kFadeStep)));
    system.m_actions.push_back(Ref<particle::Action>(new particle::DestroyAlpha(kFadedAlpha, false)));
    object->add(sparkles);
}

// The negated centre of a sprite object: its pivot, zero without a sprite.
basic_sVector<int> minusCentre(const NewSpriteObject& sprite)
{
    const BillboardNewSprite* billboard = sprite.getSprite();
    return billboard ? -billboard->m_pivot : basic_sVector<int>();
}

void applyPreset(NewSpriteObject* sprite, int preset)
{
    switch (preset) {
    case 1: applySparklyEffect(sprite); break;
    case 2: applySuperSparklyEffect(sprite); break;
    case 3: applyBoundSparklyEffect(sprite); break;
    default: break;
    }
}

} // namespace

void basicSparkly(Object* object, const basic_sVector<int>& offset, int a, int b)
{
    sparkly(object, Form::Basic, offset, a, b);
}

void boundSparkly(Object* object, int a, int b)
{
    // The offset is a filler; sparkly uses it only for the Basic form.
    sparkly(object, Form::Bound, basic_sVector<int>(), a, b);
}

void applySparklyEffect(Object* object, const basic_sVector<int>& offset)
{
    // The pause is drawn from raw 30 to 91 * 4096 - 1, which is 0 to 90 whole updates.
    basicSparkly(object, offset, 60, 30);
}
void applySuperSparklyEffect(Object* object, const basic_sVector<int>& offset)
{
    // Here the raw range is 5 to 65535, so a pause lasts at most 15 whole updates.
    basicSparkly(object, offset, 10, 5);
}
void applyBoundSparklyEffect(Object* object)
{
    boundSparkly(object, 10, 5);
}

void applySparklyEffect(NewSpriteObject* sprite)
{
    // The null test must come first, because minusCentre takes the sprite by reference.
    if (sprite) applySparklyEffect(static_cast<Object*>(sprite), minusCentre(*sprite));
}

void applySuperSparklyEffect(NewSpriteObject* sprite)
{
    if (sprite) applySuperSparklyEffect(static_cast<Object*>(sprite), minusCentre(*sprite));
}

void applyBoundSparklyEffect(NewSpriteObject* sprite)
{
    // The cast selects the Object overload; without it this function would call itself without
    // end. A null sprite is passed on and ends in sparkly's own test.
    applyBoundSparklyEffect(static_cast<Object*>(sprite));
}

void applySparklyEffect(NewSpriteGameObject* object)
{
    if (object) applySparklyEffect(static_cast<Object*>(object), -object->getCenter());
}

void applySuperSparklyEffect(NewSpriteGameObject* object)
{
    if (object) applySuperSparklyEffect(static_cast<Object*>(object), -object->getCenter());
}

void applyBoundSparklyEffect(NewSpriteGameObject* object)
{
    // As with the sprite version, the cast is what prevents endless recursion.
    applyBoundSparklyEffect(static_cast<Object*>(object));
}

void installSparklePresets()
{
    // applyPreset is local to this file, so sprites can reach it only through this pointer, and
    // only once this has run.
    NewSpriteObject::ms_pApplyVfxFunc = &applyPreset;
}

} // namespace dslib::visual_effects
