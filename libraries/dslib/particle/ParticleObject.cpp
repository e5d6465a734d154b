/*
 * Keeps a particle system in step with its parent object, advances it, and draws it under a
 * suitable camera. Each update() first copies the parent's states into the system's flags, then
 * updates the system, and only then judges whether it has run dry. Deactivating and hiding go
 * through two helpers shared with setActive() and setVisible(), so the renderer is cleared along
 * with the flag change.
 */
#include "dslib/particle/ParticleObject.h"

#include "dslib/core/GlobalTable.h"
#include "dslib/render/Camera3D.h"
#include "dslib/render/Screens.h"

namespace dslib::particle {

ParticleObject::ParticleObject(unsigned int capacity, Ref<Renderer> renderer, unsigned int startDelay,
                               std::uint8_t followFlags)
    : m_particleSystem(capacity, renderer, startDelay), m_followFlags(followFlags)
{}

ParticleObject::~ParticleObject() = default;

// Reactivating later only clears the flag; the particles dropped here do not come back. The
// renderer is optional, hence the null test.
void ParticleObject::deactivateSystem()
{
    m_particleSystem.m_flags |= ParticleSystem::INACTIVE;
    m_particleSystem.m_particles.clear();
    if (m_particleSystem.m_renderer) m_particleSystem.m_renderer->clear();
}

void ParticleObject::hideSystem()
{
    m_particleSystem.m_flags |= ParticleSystem::HIDDEN;
    if (m_particleSystem.m_renderer) m_particleSystem.m_renderer->clear();
}

void ParticleObject::update()
{
    std::uint8_t& systemFlags = m_particleSystem.m_flags;
    if (Object* parent = m_parent) {
        if (m_followFlags & MIRROR_ACTIVE) {
            const bool parentActive = parent->isActive();
            // Acts only on a difference, so particles are cleared once per change. It also
            // overrides setActive(): a system switched off by hand is switched on again at the
            // next update while the parent is active.
            if (parentActive != !(systemFlags & ParticleSystem::INACTIVE)) {
                if (parentActive)
                    systemFlags &= ~ParticleSystem::INACTIVE;
                else
                    deactivateSystem();
            }
        }
        if (m_followFlags & MIRROR_VISIBLE) {
            const bool parentVisible = parent->isVisible();
            if (parentVisible != !(systemFlags & ParticleSystem::HIDDEN)) {
                if (parentVisible)
                    systemFlags &= ~ParticleSystem::HIDDEN;
                else
                    hideSystem();
            }
        }
        if (m_followFlags & FOLLOW_PARENT) m_position = parent->getAbsPosition();
        // Runs after MIRROR_VISIBLE and so has the last word on HIDDEN when both flags are set.
        if (m_followFlags & HIDE_WHEN_DISABLED) {
            if (parent->isEnabledRecursive())
                systemFlags &= ~ParticleSystem::HIDDEN;
            else
                hideSystem();
        }
    }
    m_particleSystem.update();
    // The start delay must have passed, or a system still waiting to begin would count as
    // finished.
    if ((m_followFlags & REMOVE_WHEN_EMPTY) && m_particleSystem.m_particles.empty() &&
        m_particleSystem.m_updateCount >= m_particleSystem.m_startDelay)
        m_flags |= FLAG_REMOVE_PENDING;
}

void ParticleObject::setActive(bool active)
{
    if (active)
        m_particleSystem.m_flags &= ~ParticleSystem::INACTIVE;
    else
        deactivateSystem();
}

void ParticleObject::setVisible(bool visible)
{
    if (visible)
        m_particleSystem.m_flags &= ~ParticleSystem::HIDDEN;
    else
        hideSystem();
}

void ParticleObject::render()
{
    const Vec3 position(m_position);
    if (m_followFlags & (DRAW_WITHOUT_OFFSET | DRAW_AT_OWN_DEPTH)) {
        if (Camera3D* current = Camera3D::ms_pCurrentCamera) current->render();
        // DRAW_WITHOUT_OFFSET wins if both flags are set.
        if (m_followFlags & DRAW_WITHOUT_OFFSET)
            m_particleSystem.render(Vec3(), Camera3D::ms_renderDepth);
        else
            m_particleSystem.render(position, position.z.raw());
        return;
    }
    // Read before the screen camera renders, so the earlier camera can be put back afterwards even
    // if that call changes the current one.
    Camera3D* remembered = Camera3D::ms_pCurrentCamera;
    const bool ownCamera = getCameraIndex() < 0;
    Camera3D* screenCamera = ownCamera && theDSLib && theDSLib->screens ? theDSLib->screens->getCamera(0) : nullptr;
    if (screenCamera) screenCamera->render();
    m_particleSystem.render(position, Camera3D::ms_renderDepth);
    if (screenCamera && remembered) remembered->render();
}

} // namespace dslib::particle
