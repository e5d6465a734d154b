/*
 * Recomputes the vectors of the camera points that follow a model. Each update reads the model
 * afresh and overwrites m_vector, so nothing carries over between calls, and returns true, which
 * keeps the point registered. The bone kinds share boneVector and differ in what they add to it.
 */
#include "dslib/threed/camera/CameraPoint.h"

#include "dslib/core/MTX.h"
#include "dslib/threed/Model3D.h"

namespace dslib {

namespace {

// The offset through the model's transform (brought up to date first).
basic_uVector<int> transformed(Model3D& model, const basic_uVector<int>& offset)
{
    model.setupTransform();
    basic_Vector<int> out;
    MTX_MultVec43(&offset, &model.getTransform(), &out);
    return out;
}

} // namespace

bool Model3DCameraPoint::update()
{
    m_vector = m_model->getPosition();
    return true;
}

basic_uVector<int> BoneCameraPoint::boneVector() const
{
    return m_model->isBoneDataValid(m_bone) ? m_model->getBoneLocation(m_bone) : basic_uVector<int>();
}

bool BoneCameraPoint::update()
{
    m_vector = boneVector();
    return true;
}

bool BoneOffsetCameraPoint::update()
{
    // The transformed offset carries the model's translation; taking the position off leaves just
    // the turned and scaled part to add to the bone.
    m_vector = boneVector() + transformed(*m_model, m_offset) - m_model->getPosition();
    return true;
}

bool BoneRelativeOffsetCameraPoint::update()
{
    m_vector = boneVector() + m_offset;
    return true;
}

bool Model3DOffsetCameraPoint::update()
{
    m_vector = transformed(*m_model, m_offset);
    return true;
}

bool ModelBBoxCenterCameraPoint::update()
{
    const basic_uVector<int>& p = m_model->getPosition();
    const basic_uBox<int>& box = m_model->getLocalBoundingBox();
    // Sums in 32 bits, shifted arithmetically: odd sums round down.
    auto centre = [](X<int, 12u> at, X<int, 12u> lo, X<int, 12u> hi) {
        // Doubling the position before halving gives position + (lo + hi) / 2: at 10 with bounds
        // -3 and 6, the sum is 23 and the centre 11.
        const std::uint32_t sum = 2u * static_cast<std::uint32_t>(at.raw()) + static_cast<std::uint32_t>(lo.raw()) +
                                  static_cast<std::uint32_t>(hi.raw());
        return X<int, 12u>::fromRaw(static_cast<std::int32_t>(sum) >> 1);
    };
    m_vector = basic_uVector<int>(centre(p.x, box.min.x, box.max.x), centre(p.y, box.min.y, box.max.y),
                                  centre(p.z, box.min.z, box.max.z));
    return true;
}

} // namespace dslib
