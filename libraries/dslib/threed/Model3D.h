#pragma once

// A 3D model as the engine keeps it: resources, a transform built from
// position, scale and rotation, animation bookkeeping, a timed texture-swap
// animation, sub-models that share its animation, bones with attached models
// and objects, and an opacity. This device has no 3D renderer: parsing,
// animating and drawing are empty hooks, so bones keep the identity matrix
// and no camera record, and only the transform's translation row follows the
// position. Everything else is live bookkeeping.
//
// Units: 20.12 fixed point (4096 is 1.0); rotations in 20.12 degrees; frame
// counts in 60 Hz ticks. Bone id 0xFFFFFFFF stands for no bone.

#include "dslib/core/Box.h"
#include "dslib/core/FixedPoint.h"
#include "dslib/core/Matrix.h"
#include "dslib/core/Vector.h"
#include "dslib/data/BinaryResource.h"
#include "dslib/data/ResourceLoader.h"
#include "dslib/threed/Flyweight.h"

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

struct NNSG3dRS_;

namespace dslib {

class Camera3D;
class Object;

class Model3D {
public:
    enum Flags : std::uint16_t {
        FLAG_TRANSFORM_DIRTY = 0x0001,
        FLAG_CONSTRUCTED = 0x0002,
        FLAG_PLAY_STATE = 0x0004 | 0x0008 | 0x0010 | 0x0020 | 0x0040,
        FLAG_SBC_OPT = 0x0100,
        FLAG_CALLER_ANIM_DATA = 0x0200,
        // What reset keeps: the construction flags.
        FLAGS_KEPT_BY_RESET = FLAG_CONSTRUCTED | FLAG_SBC_OPT | FLAG_CALLER_ANIM_DATA,
    };
    static constexpr std::uint32_t NO_BONE = 0xFFFFFFFFu;

    enum TextureAnimMode : std::uint8_t { TEXANIM_HOLD = 0, TEXANIM_TWICE = 1, TEXANIM_LOOP = 2 };

    struct AnimInfo {
        ResourceRef<BinaryResourceData, 1> resource;
        void* animObject = nullptr;
    };
    struct TexInfo {
        ResourceRef<BinaryResourceData, 1> resource;
    };

    // The camera state a bone matrix was stored under, so that the bone can be
    // turned back into world space.
    struct ICMRecord {
        explicit ICMRecord(Camera3D* camera);
        Matrix43 invCameraMtx;
        const Camera3D* camera;
        std::uint32_t generation;
    };
    struct BoneRecord {
        Matrix44 matrix = Matrix44::IDENTITY;
        Flyweight<ICMRecord> invCamera;
    };

    // One frame of a texture-swap list: the texture's name and how long it shows.
    struct TextureAnimFrame {
        const char* name;
        std::uint16_t duration;
    };
    struct TextureAnimList {
        std::uint32_t count;
        const TextureAnimFrame* frames;
    };
    // Per-bone touch boxes, in each bone's own space.
    struct BoneBox {
        std::uint32_t boneId;
        basic_uBox<int> box;
    };
    struct BoneBoxTable {
        std::uint32_t count;
        const BoneBox* entries;
    };

    using AnimReleaseCallback = void (*)(std::uint32_t* animationData);
    using BoneStoreCallback = void (*)(NNSG3dRS_* renderState);

    Model3D(bool flag1, bool flag2, bool flag3);
    Model3D(const std::string& name, bool flag1, bool flag2, bool flag3);
    ~Model3D();
    Model3D(const Model3D&) = delete;
    Model3D& operator=(const Model3D&) = delete;

    void loadModel(const std::string& name, bool clone);
    void reset();

    // Transform.
    void setupTransform();
    void updateTransform();
    void markTransformDirty() { m_flags |= FLAG_TRANSFORM_DIRTY; }
    const Matrix43& getTransform() const { return m_transform; }
    basic_uVector<int>& getPosition() { return m_position; }
    const basic_uVector<int>& getPosition() const { return m_position; }
    void setPosition(const basic_uVector<int>& position) { m_position = position; }
    basic_sVector<int>& getScale() { return m_scale; }
    basic_sVector<int>& getRotation() { return m_rotation; }

    // Frame step.
    void update();
    static void setAnimSpeed(int speed) { ms_animSpeed = speed; }
    static int getAnimSpeed() { return ms_animSpeed; }
    static void use60Hz();

    // Opacity 0..4096, kept as a 5-bit alpha and handed to attached and sub-models.
    void setOpacity(int opacity);
    std::uint8_t getAlpha() const { return m_alpha; }

    // Animations.
    void loadAnimationData(const std::string& fileName);
    void unloadAnimationData();
    void setAnimation(const std::string& name);
    void setAnimation(std::uint32_t* data);
    void loadAnimation(unsigned index);
    void unloadAnimation(bool flag);
    void unloadAnimation(std::uint32_t* animObject, bool flag);
    bool addAnimation(const std::string& name, unsigned index);
    bool removeAnimation(const std::string& name);
    void clearAnimations();
    bool hasAnimation(const std::string& name) const { return m_animations.count(name) != 0; }
    bool hasAnimation() const { return m_animData != nullptr; }
    bool isPlayingAnimation(const std::string& name) const;
    std::uint32_t* getAnimationData() const { return m_animData; }
    void setAnimReleaseCallback(AnimReleaseCallback callback) { m_animRelease = callback; }

    // Sub-models.
    void addModel(Model3D* model, bool owned);
    void removeModel(Model3D* model);
    void removeAllModels();
    const std::vector<Model3D*>& getSubModels() const { return m_subModels; }

    // Textures and palettes (the data pointers are their video-memory keys).
    void loadTexture(const std::string& name);
    void loadTextureSeparate(const void* data, unsigned size);
    void unloadCurTextureAndPalette();
    void restoreTexture();
    void restorePalette();
    void changeTexture();
    void changePalette();
    void changeOriginalPalette();
    // Palette data as the model loader hands it over (not owned).
    void setSuppliedPalette(const void* data, std::uint16_t size);
    const void* getCurrentTexture() const { return m_curTexture; }
    const void* getCurrentPalette() const { return m_curPalette; }
    bool isTextureLoaded() const { return m_textureLoaded; }
    bool isPaletteLoaded() const { return m_paletteLoaded; }
    // The 32-bit video-memory key standing for a data pointer (0 for null):
    // the same pointer always gives the same key while it is held.
    static std::uint32_t vramKeyOf(const void* data);

    // Texture-swap animation, as the model loader would install it: the table
    // lists frame lists from entry 1 on; a negative index plays none.
    void setTextureAnimation(const TextureAnimList* const* table, int index, std::uint8_t mode, std::int16_t countdown);
    int getTextureFrame() const { return m_texFrame; }
    int getTextureCountdown() const { return m_texCountdown; }
    bool isTextureSecondPass() const { return m_texSecondPass; }

    // Culling and debug.
    void enableSphereCulling(bool enable);
    void enableSphereCulling(bool enable, int value, bool flag);
    static void resetCullingStats();
    static void outputCullingStats();
    void renderBounds();

    // Bones and attachments.
    void registerBoneInMap(std::uint32_t id);
    std::uint32_t registerBoneInMap(const char* name);
    void unregisterBoneInMap(std::uint32_t id);
    std::uint32_t unregisterBoneInMap(const char* name);
    const Matrix44& getBoneMatrix(std::uint32_t id) const;
    const Matrix43& getBoneInvCamMatrix(std::uint32_t id) const;
    bool isBoneDataValid(std::uint32_t id) const;
    basic_uVector<int> getBoneLocation(std::uint32_t id) const;
    basic_uVector<int> getBoneLocation(std::uint32_t id, unsigned) const { return getBoneLocation(id); }
    basic_uVector<int> getBoneLocation(std::uint32_t id, const Camera3D&) const { return getBoneLocation(id); }
    basic_uVector<int> getBoneLocation(const char* name, unsigned);
    basic_uVector<int> getBoneLocation(const char* name, const Camera3D&);
    Matrix44 getBoneWorldMatrix(std::uint32_t id) const;
    bool getViewBoundingBox(basic_uBox<int>& box);
    bool getViewBoneBox(basic_uBox<int>& box);
    void addObjectToBone(std::uint32_t id, Object* object);
    void addObjectToBone(const char* name, Object* object);
    void addModelToBone(std::uint32_t id, Model3D* model);
    void addModelToBone(const char* name, Model3D* model);
    void removeObjectFromBone(Object* object);
    void removeModelFromBone(Model3D* model);
    const char* getConnectedBone(Model3D* model) const;
    const char* getConnectedBone(Object* object) const;
    Model3D* getModelToBone(const char* name) const;
    const std::map<std::uint32_t, BoneRecord>& getBones() const { return m_bones; }
    const std::map<Model3D*, std::uint32_t>& getModelsOnBones() const { return m_modelsOnBones; }
    const std::map<Object*, std::uint32_t>& getObjectsOnBones() const { return m_objectsOnBones; }
    BoneStoreCallback getBoneStoreCallback() const { return m_boneStore; }
    // The record of a registered bone, where the renderer's bone-store step
    // writes; null for a bone that is not registered.
    BoneRecord* findBone(std::uint32_t id);
    // The local box enlarged by 5325/4096 (about 1.3, rounded), so that the
    // finer per-bone boxes inside the whole box are all reached.
    static basic_uBox<int> enlargeForBoneBoxes(const basic_uBox<int>& box);
    // As the model loader would supply them.
    void setBoneBoxTable(const BoneBoxTable* table) { m_boneBoxes = table; }
    void setLocalBoundingBox(const basic_uBox<int>& box) { m_localBox = box; }
    const basic_uBox<int>& getLocalBoundingBox() const { return m_localBox; }

    // Renderer hooks: no 3D renderer on this device, so each does nothing and
    // answers zero.
    static void storeBoneMtx(NNSG3dRS_*) {}
    const char* getBoneName(std::uint32_t) const { return nullptr; }
    std::uint32_t getBoneId(const char*) const { return 0; }
    void render() {}
    void renderBoneModel() {}
    void renderSubModel() {}
    void animate(void*, int, bool) {}
    bool getValidSphereBounds(basic_uVector<int>&, int&) const { return false; }
    bool checkSphereBoundsVisibility() const { return false; }
    void addAnimObject(void*) {}
    void removeAnimObject(void*) {}
    void updateSBCOpt() {}
    void loadTextureSeparate(const std::string&) {}
    void loadPaletteSeparate(const std::string&) {}
    void loadPaletteSeparate(const void*, unsigned) {}
    void setNodeTimingBCallback() {}
    void setNodedescTimingBCallback() {}
    void bindTexture() {}
    void setCallbacks() {}
    void setPolygonId(int) {}
    void* getSBC() const { return nullptr; }
    void registerSBCOptimizations() {}
    void optimizeSBC() {}
    void switchToNextAnimation() {}
    void setNextAnimation(const std::string&) {}
    void playAnim(bool) {}
    void setFrame(int) {}
    int getFrame() const { return 0; }
    int getNumFrames() const { return 0; }
    void loadTexturesFromG3DRes() {}
    const void* getTextureData() const { return nullptr; }
    int getPaletteOffsetColorsForName(const char*) const { return 0; }
    void replaceTextureInPlace(const void*) {}
    const void* getPaletteInfoByName(const char*) const { return nullptr; }
    void* getPaletteDataNonConst() const { return nullptr; }
    const void* getPaletteData() const { return getPaletteDataNonConst(); }
    void customizePalette(const char*, unsigned short) {}
    void customizePalette(int, unsigned short) {}
    const char* findPlttNameWithSubstring(const char*) const { return nullptr; }

    std::uint16_t getFlags() const { return m_flags; }
    std::uint8_t getTickAccumulator() const { return m_tickAccumulator; }

    static int ms_animSpeed;
    static bool ms_skipEveryOtherFrame;
    static bool ms_defaultCloneModel;
    static bool ms_enableViewCulling;
    static bool ms_showViewCullingBounds;
    static int ms_culledCount;
    static int ms_culledXCount;
    static int ms_culledYCount;
    static int ms_visibleCount;

private:
    void initializeResetMembers();
    void stepTextureAnimation();
    void removeTexture(const void* data);
    void removePalette(const void* data);
    void copyPalette(const void* from);

    std::map<std::string, AnimInfo> m_animations;
    std::vector<Model3D*> m_subModels;
    std::map<Model3D*, std::uint32_t> m_modelsOnBones;
    std::map<Object*, std::uint32_t> m_objectsOnBones;
    std::map<std::uint32_t, BoneRecord> m_bones;
    Matrix43 m_transform = Matrix43::IDENTITY;
    basic_uVector<int> m_position;
    basic_sVector<int> m_scale;
    basic_sVector<int> m_rotation;
    ResourceRef<BinaryResourceData, 1> m_modelResource;
    ResourceRef<BinaryResourceData, 1> m_animResource;
    void* m_modelData = nullptr;
    std::uint32_t* m_animData = nullptr;
    void* m_animObject = nullptr;
    ResourceRef<BinaryResourceData, 1> m_extraResources[3];
    const BoneBoxTable* m_boneBoxes = nullptr;
    basic_uBox<int> m_localBox;
    void* m_sbcData = nullptr;
    std::unique_ptr<std::uint8_t[]> m_scratch;
    std::map<std::string, TexInfo> m_textures;
    AnimReleaseCallback m_animRelease = nullptr;
    BoneStoreCallback m_boneStore = nullptr;
    const void* m_curTexture = nullptr;
    const void* m_suppliedTexture = nullptr;
    std::unique_ptr<std::uint8_t[]> m_textureCopy;
    std::uint32_t m_textureSize = 0;
    const void* m_curPalette = nullptr;
    const void* m_suppliedPalette = nullptr;
    std::unique_ptr<std::uint8_t[]> m_paletteCopy;
    std::uint16_t m_paletteSize = 0;
    std::uint16_t m_flags = 0;
    bool m_ownedByParent = false;
    bool m_hasOwnSpeed = false;
    int m_ownSpeed = 0;
    const TextureAnimList* const* m_texAnim = nullptr;
    std::int16_t m_texCountdown = 0;
    std::int8_t m_texAnimIndex = 0;
    std::uint8_t m_texAnimMode = 0;
    std::uint8_t m_texFrame = 0;
    bool m_texSecondPass = false;
    bool m_textureLoaded = false;
    bool m_paletteLoaded = false;
    std::uint8_t m_tickAccumulator = 0;
    std::uint8_t m_alpha = 31;
    std::uint8_t m_boneBoxIterator = 0;
    bool m_sphereCulling = false;
    bool m_sphereCullingFlag = false;
    bool m_sphereCullingCached = false;
    int m_sphereCullingValue = fx::ONE;
};

} // namespace dslib
