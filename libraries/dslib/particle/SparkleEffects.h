#pragma once
// The ready-made sparkle effect: hangs a particle object full of twinkling
// sparkles under any scene object. Sparkles are born at random points of the
// object's box after random pauses, start opaque, fade by 68 alpha per update
// and are removed once below 128, 59 updates after their birth. The object
// holds one sparkle per 256 square pixels of its box (none for a box smaller
// than that, or an inverted one).
//
// The basic form uses the object's own box, shifted by an offset, and follows
// the object's position, visibility and enabled state; the bound form tracks
// the object's absolute box live and mirrors only its visibility.
//
// A null object is ignored. A missing sparkle sprite gives whatever the
// resource manager answers for a missing name (its placeholder art).

#include "dslib/core/Vector.h"

namespace dslib {
class NewSpriteGameObject;
class NewSpriteObject;
class Object;
} // namespace dslib

namespace dslib::visual_effects {

// The three sparkle animations' sprite names, "particles/sparkle" each.
extern const char* g_pParticleAsset0;
extern const char* g_pParticleAsset1;
extern const char* g_pParticleAsset2;

// a and b set the pause between emission attempts: 0 to a + b updates.
void basicSparkly(Object* object, const basic_sVector<int>& offset, int a, int b);
void boundSparkly(Object* object, int a, int b);

void applySparklyEffect(Object* object, const basic_sVector<int>& offset);
void applySuperSparklyEffect(Object* object, const basic_sVector<int>& offset);
void applyBoundSparklyEffect(Object* object);

// The sprite forms: the sparkle box is the sprite's own box less its centre
// (its "center" parameter), so the sparkles sit on the picture.
void applySparklyEffect(NewSpriteObject* sprite);
void applySuperSparklyEffect(NewSpriteObject* sprite);
void applyBoundSparklyEffect(NewSpriteObject* sprite);
// The world-object forms: the same, about the object's getCenter().
void applySparklyEffect(NewSpriteGameObject* object);
void applySuperSparklyEffect(NewSpriteGameObject* object);
void applyBoundSparklyEffect(NewSpriteGameObject* object);

// Lets sprite objects read from a layout apply their "vfx" preset:
// 1 sparkly, 2 super sparkly, 3 bound sparkly.
void installSparklePresets();

} // namespace dslib::visual_effects
