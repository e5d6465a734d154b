#pragma once

// Camera points: the source vectors of the 3D camera rig. Each point holds a
// vector (20.12), the role it plays (eye position, target or up direction)
// and the camera it serves (top, bottom or both). The camera manager asks
// every registered point to refresh its vector once per rig update and then
// blends the vectors of one role and camera. Points that follow a model do
// not own it: the model must outlive them.

#include "dslib/core/Vector.h"

#include <cstdint>

namespace dslib {

class Model3D;

namespace CameraType {
enum Camera : std::int32_t { TOP = 0, BOTTOM = 1, BOTH = 2 };
}

namespace CameraPointType {
enum Type : std::int32_t { POSITION = 0, TARGET = 1, UP = 2 };
}

class BaseCameraPoint {
public:
    BaseCameraPoint(CameraPointType::Type type, CameraType::Camera camera) : m_type(type), m_camera(camera) {}
    virtual ~BaseCameraPoint() = default;
    // Refreshes the vector; false asks the manager to drop the point.
    virtual bool update() = 0;

    // Takes effect at the next blend: the manager reads this field, not a copy.
    void setCamera(CameraType::Camera camera) { m_camera = camera; }

    const basic_uVector<int>& getVector() const { return m_vector; }
    basic_uVector<int>& vector() { return m_vector; }
    CameraPointType::Type getType() const { return m_type; }
    const CameraType::Camera& getCamera() const { return m_camera; }
    // 0 until the manager registers the point.
    std::uint32_t getVectorId() const { return m_vectorId; }
    void setVectorId(std::uint32_t id) { m_vectorId = id; }

protected:
    basic_uVector<int> m_vector;
    CameraPointType::Type m_type;
    CameraType::Camera m_camera;
    std::uint32_t m_vectorId = 0;
};

// A fixed vector.
class UnchangingCameraPoint : public BaseCameraPoint {
public:
    UnchangingCameraPoint(const basic_uVector<int>& vector, CameraPointType::Type type, CameraType::Camera camera)
        : BaseCameraPoint(type, camera)
    {
        m_vector = vector;
    }
    bool update() override { return true; }
};

// The model's position.
class Model3DCameraPoint : public BaseCameraPoint {
public:
    Model3DCameraPoint(Model3D* model, CameraPointType::Type type)
        : BaseCameraPoint(type, CameraType::BOTH), m_model(model)
    {}
    bool update() override;

protected:
    Model3D* m_model;
};

// A bone's world location, or the origin while the bone has no valid data.
class BoneCameraPoint : public Model3DCameraPoint {
public:
    BoneCameraPoint(Model3D* model, std::uint32_t bone, std::uint32_t value, CameraPointType::Type type)
        : Model3DCameraPoint(model, type), m_bone(bone), m_value(value)
    {}
    bool update() override;

protected:
    basic_uVector<int> boneVector() const;

    std::uint32_t m_bone;
    std::uint32_t m_value; // kept for callers; nothing reads it
};

// The bone plus an offset that turns and scales with the model but is not
// moved by it.
class BoneOffsetCameraPoint : public BoneCameraPoint {
public:
    BoneOffsetCameraPoint(Model3D* model, std::uint32_t bone, std::uint32_t value, const basic_uVector<int>& offset,
                          CameraPointType::Type type)
        : BoneCameraPoint(model, bone, value, type), m_offset(offset)
    {}
    bool update() override;
    void setOffset(const basic_uVector<int>& offset) { m_offset = offset; }

private:
    basic_uVector<int> m_offset;
};

// The bone plus an offset in world axes.
class BoneRelativeOffsetCameraPoint : public BoneCameraPoint {
public:
    BoneRelativeOffsetCameraPoint(Model3D* model, std::uint32_t bone, std::uint32_t value,
                                  const basic_uVector<int>& offset, CameraPointType::Type type)
        : BoneCameraPoint(model, bone, value, type), m_offset(offset)
    {}
    bool update() override;
    void setOffset(const basic_uVector<int>& offset) { m_offset = offset; }

private:
    basic_uVector<int> m_offset;
};

// An offset in the model's own frame.
class Model3DOffsetCameraPoint : public Model3DCameraPoint {
public:
    Model3DOffsetCameraPoint(Model3D* model, const basic_uVector<int>& offset, CameraPointType::Type type)
        : Model3DCameraPoint(model, type), m_offset(offset)
    {}
    bool update() override;
    void setOffset(const basic_uVector<int>& offset) { m_offset = offset; }

private:
    basic_uVector<int> m_offset;
};

// The centre of the model's bounding box around its position.
class ModelBBoxCenterCameraPoint : public BaseCameraPoint {
public:
    ModelBBoxCenterCameraPoint(Model3D* model, CameraPointType::Type type)
        : BaseCameraPoint(type, CameraType::BOTH), m_model(model)
    {}
    bool update() override;

private:
    Model3D* m_model;
};

} // namespace dslib
