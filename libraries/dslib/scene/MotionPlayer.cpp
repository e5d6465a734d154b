#include "dslib/scene/MotionPlayer.h"

namespace dslib {

MotionTexture::~MotionTexture()
{
    deinit();
}

void MotionTexture::deinit()
{
    if (m_loaded && m_texture) m_texture.getLoader()->unload();
    m_loaded = false;
    m_values[0] = m_values[1] = 0;
}

MotionPlayer::MotionPlayer() = default;

MotionPlayer::~MotionPlayer()
{
    deinit();
    m_motionData.reset();
}

void MotionPlayer::rewind()
{
    m_frame = 0;
    m_command = m_firstCommand;
}

void MotionPlayer::update()
{
    // No motion can be loaded here (loadCutscene has no format to read), so
    // there is never a frame to step to.
    if (!m_header) return;
}

void MotionPlayer::deinit()
{
    m_textures.reset();
    m_header = nullptr;
}

} // namespace dslib
