#pragma once
// The screens service: the roots of the scene trees and the named cameras.
// It updates and renders the roots every frame and resets everything when a
// game state is left. The title always uses the one-screen layout, where a
// single root serves as top, bottom and extra root.

#include "dslib/core/Manager.h"
#include "dslib/core/Object.h"
#include "dslib/core/Ref.h"
#include "dslib/render/Camera3D.h"

#include <cstdint>
#include <string>
#include <vector>

namespace dslib {

class BGManager;

enum ScreensVramTask : std::uint32_t {
    VRAM_NONE = 0,
    VRAM_LCDC = 1,
    VRAM_BACKGROUND_2DA = 2,
    VRAM_BACKGROUND_2DA_EXTPAL = 3,
    VRAM_BACKGROUND_2DB = 4,
    VRAM_BACKGROUND_2DB_EXTPAL = 5,
    VRAM_OAM_2DA = 6,
    VRAM_OAM_2DA_EXTPAL = 7,
    VRAM_OAM_2DB = 8,
    VRAM_OAM_2DB_EXTPAL = 9,
    VRAM_TEXTURE = 10,
    VRAM_TEXTURE_EXTPAL = 11,
};

// Names of the tasks, indexed by value, ending with "(invalid)".
extern const char* const ScreensVramTaskNames[13];

enum ScreensConfig : std::uint32_t {
    SCREENS_TWO_SIDE_BY_SIDE = 2,
    SCREENS_ONE_FULL = 3,
};

class Screen : public Object {
public:
    Screen();
    virtual void init();
    virtual void setupFrame();
    virtual void wipeIn(int effect, const void* data);
    virtual void wipeOut(int effect, const void* data);
    virtual bool isWipeReady();

    void setBg(const char*, int, int) {}
    void setVisiblePlane(int, bool) {}
    int getVisiblePlane(bool) const { return 0; }

    void* m_pointer = nullptr;
    std::uint8_t m_swapped = 0;
    std::uint8_t m_byte0 = 0;
    std::uint8_t m_byte1 = 1;
    std::uint8_t m_mainScreen = 1; // selects the top screen in the wiper
    std::uint8_t m_byte2 = 1;
};

class Screens : public Manager, public Object::RenderTargets {
public:
    struct CameraEntry {
        Ref<Camera3D> camera;
        std::string name;
    };

    Screens();
    ~Screens() override;

    // Template 0 or 1 selects a preset of bank tasks; others do nothing.
    void init(std::uint32_t config, int bankTemplate);
    void init(std::uint32_t config, std::uint32_t a, std::uint32_t b, std::uint32_t c, std::uint32_t d, std::uint32_t e,
              std::uint32_t f, std::uint32_t g, std::uint32_t h, std::uint32_t i);
    void deinit();
    void clear();
    void setupFrame();
    void updateTree();
    void renderScreens(unsigned renderType);
    void renderCameras();

    int addCamera(Camera3D::CameraMode mode, const basic_sBox<int>& box, bool enabled, const std::string& name);
    // The camera at index, or camera 0 when there is no such index; null
    // when there are no cameras at all. (Inline: asked for every drawn object.)
    Camera3D* getCamera(int index) const
    {
        if (m_cameras.empty()) return nullptr;
        if (index < 0 || std::size_t(index) >= m_cameras.size()) index = 0;
        return m_cameras[std::size_t(index)].camera.get();
    }
    Camera3D* getCamera(const std::string& name) const;
    bool hasCamera(int index) const;
    bool hasCamera(const std::string& name) const;
    std::size_t getCameraCount() const { return m_cameras.size(); }

    BGManager* bgManager() const;
    BGManager* getBGManager() const { return bgManager(); }
    std::vector<int> getBanksConfiguredFor(std::uint32_t task) const;

    void setTopScreenDrawing() {}
    void setBottomScreenDrawing() {}
    void setupCapture() {}
    void enableBlending() {}
    std::uintptr_t getLCDCBaseAddressFor(std::uint32_t) const { return 0; }

    Screen* getTopRoot() const { return m_top; }
    Screen* getBottomRoot() const { return m_bottom; }
    Screen* getExtraRoot() const { return m_extra; }
    std::uint32_t getConfig() const { return m_config; }
    std::uint32_t getBankTask(int bank) const { return m_tasks[bank]; }
    void requestSwap() { m_swapRequest = 1; }

    // Object::RenderTargets
    bool isMainScreenShown() const override { return m_swapped == 0; }
    std::vector<Object*>* getCameraQueue(int index) override;

    std::uint32_t m_verticalLayout = 0;
    std::uint8_t m_treeUpdates = 1;

    static std::uint8_t ms_overflow;

private:
    void deleteRoots();
    void renderRoot(Screen* root, int cameraIndex, unsigned renderType, bool withCameras);

    std::uint32_t m_tasks[9] = {};
    std::uint32_t m_config = SCREENS_ONE_FULL;
    Screen* m_top = nullptr;
    Screen* m_bottom = nullptr;
    Screen* m_extra = nullptr;
    std::vector<CameraEntry> m_cameras;
    std::uint8_t m_swapRequest = 0;
    std::uint8_t m_swapped = 0;
};

void vblankOverflow();

} // namespace dslib
