// Bones, attachments and view boxes of a 3D model.

#include "dslib/threed/Model3D.h"

#include "dslib/core/MTX.h"

namespace dslib {

// Bones must be registered before the renderer can store a matrix for them, so the lookups and
// attachment calls below come through here. A new record starts with the identity matrix and no
// camera record.
void Model3D::registerBoneInMap(std::uint32_t id)
{
    // A repeated id returns early, so a matrix already stored for that bone is kept.
    if (id == NO_BONE || m_bones.count(id)) return;
    // The store callback is installed with the first bone only, and not at all while FLAG_SBC_OPT
    // is set. It is tested before the emplace because afterwards the map is no longer empty.
    if (m_bones.empty() && !(m_flags & FLAG_SBC_OPT)) m_boneStore = &Model3D::storeBoneMtx;
    m_bones.emplace(id, BoneRecord{});
}

// getBoneId answers 0 on this device, so any name registers bone 0.
std::uint32_t Model3D::registerBoneInMap(const char* name)
{
    const std::uint32_t id = getBoneId(name);
    registerBoneInMap(id);
    return id;
}

// Attachments to this bone stay in their own maps. Removing the last bone also drops the store
// callback.
void Model3D::unregisterBoneInMap(std::uint32_t id)
{
    m_bones.erase(id);
    if (m_bones.empty()) m_boneStore = nullptr;
}

std::uint32_t Model3D::unregisterBoneInMap(const char* name)
{
    const std::uint32_t id = getBoneId(name);
    unregisterBoneInMap(id);
    return id;
}

// The reference points into the map and is good until the bone is unregistered.
const Matrix44& Model3D::getBoneMatrix(std::uint32_t id) const
{
    auto it = m_bones.find(id);
    return it != m_bones.end() ? it->second.matrix : Matrix44::IDENTITY;
}

const Matrix43& Model3D::getBoneInvCamMatrix(std::uint32_t id) const
{
    auto it = m_bones.find(id);
    if (it == m_bones.end() || !it->second.invCamera) return Matrix43::IDENTITY;
    return it->second.invCamera->invCameraMtx;
}

bool Model3D::isBoneDataValid(std::uint32_t id) const
{
    auto it = m_bones.find(id);
    return it != m_bones.end() && static_cast<bool>(it->second.invCamera);
}

// Yields the zero vector until a camera record exists. The bone matrix is in view space, so its
// translation row is taken through the inverse camera matrix to get a world position.
basic_uVector<int> Model3D::getBoneLocation(std::uint32_t id) const
{
    if (!isBoneDataValid(id)) return basic_uVector<int>();
    const Matrix44& bone = getBoneMatrix(id);
    const basic_Vector<int> translation(bone.m[3][0], bone.m[3][1], bone.m[3][2]);
    basic_Vector<int> world;
    MTX_MultVec43(&translation, &getBoneInvCamMatrix(id), &world);
    return world;
}

basic_uVector<int> Model3D::getBoneLocation(const char* name, unsigned)
{
    return getBoneLocation(registerBoneInMap(name));
}

basic_uVector<int> Model3D::getBoneLocation(const char* name, const Camera3D&)
{
    return getBoneLocation(registerBoneInMap(name));
}

// Unlike getBoneLocation, this does not test for a camera record: without one the inverse is the
// identity and the bone matrix comes back unchanged.
Matrix44 Model3D::getBoneWorldMatrix(std::uint32_t id) const
{
    Matrix44 invCamera;
    MTX_Copy43To44(&getBoneInvCamMatrix(id), &invCamera);
    Matrix44 result;
    MTX_Concat44(&getBoneMatrix(id), &invCamera, &result);
    return result;
}

Model3D::BoneRecord* Model3D::findBone(std::uint32_t id)
{
    auto it = m_bones.find(id);
    return it != m_bones.end() ? &it->second : nullptr;
}

basic_uBox<int> Model3D::enlargeForBoneBoxes(const basic_uBox<int>& box)
{
    auto enlarge = [](X<int, 12u>& v) { v = X<int, 12u>::fromRaw(fx::mulRounded(v.raw(), 5325)); };
    basic_uBox<int> enlarged = box;
    // Both corners scale about the bone's origin, not the box centre: raw -4096 to 8192 becomes
    // -5325 to 10650.
    for (basic_uVector<int>* corner : {&enlarged.min, &enlarged.max}) {
        enlarge(corner->x);
        enlarge(corner->y);
        enlarge(corner->z);
    }
    return enlarged;
}

bool Model3D::getViewBoundingBox(basic_uBox<int>& box)
{
    const Matrix44& bone0 = getBoneMatrix(0);
    if (!m_boneBoxes) {
        box = bone0.transform(m_localBox);
        return false;
    }
    box = bone0.transform(enlargeForBoneBoxes(m_localBox));
    // Rewinds the walk that getViewBoneBox continues, so this call must come before that loop. A
    // true result tells the caller there are finer boxes to test.
    m_boneBoxIterator = 0;
    return true;
}

bool Model3D::getViewBoneBox(basic_uBox<int>& box)
{
    if (!m_boneBoxes || !m_boneBoxes->entries || m_boneBoxIterator >= m_boneBoxes->count) return false;
    const BoneBox& entry = m_boneBoxes->entries[m_boneBoxIterator];
    box = getBoneMatrix(entry.boneId).transform(entry.box);
    ++m_boneBoxIterator;
    return true;
}

void Model3D::addObjectToBone(std::uint32_t id, Object* object)
{
    registerBoneInMap(id);
    // Keyed by object, so attaching it again moves it to the new bone.
    m_objectsOnBones[object] = id;
}

void Model3D::addObjectToBone(const char* name, Object* object)
{
    addObjectToBone(registerBoneInMap(name), object);
}

void Model3D::addModelToBone(std::uint32_t id, Model3D* model)
{
    registerBoneInMap(id);
    m_modelsOnBones[model] = id;
}

void Model3D::addModelToBone(const char* name, Model3D* model)
{
    addModelToBone(registerBoneInMap(name), model);
}

void Model3D::removeObjectFromBone(Object* object)
{
    m_objectsOnBones.erase(object);
}

void Model3D::removeModelFromBone(Model3D* model)
{
    m_modelsOnBones.erase(model);
}

const char* Model3D::getConnectedBone(Model3D* model) const
{
    auto it = m_modelsOnBones.find(model);
    return it != m_modelsOnBones.end() ? getBoneName(it->second) : nullptr;
}

const char* Model3D::getConnectedBone(Object* object) const
{
    auto it = m_objectsOnBones.find(object);
    return it != m_objectsOnBones.end() ? getBoneName(it->second) : nullptr;
}

Model3D* Model3D::getModelToBone(const char* name) const
{
    const std::uint32_t id = getBoneId(name);
    // If several models share the bone, the first in the map's pointer order wins.
    for (const auto& [model, bone] : m_modelsOnBones)
        if (bone == id) return model;
    return nullptr;
}

} // namespace dslib
