#pragma once

// One 3D model in the scene tree. The object's position, scale, rotation and
// opacity drive the model and its update steps it. Touches are tested against
// the model's view-space boxes projected through the touch camera, on even
// frames only; a touch that leaves every bone box but stays in the whole box
// still counts for 16 more even frames (the touch grace). Without a touch
// camera nothing is touchable and the boxes are empty.

#include "dslib/core/Object.h"
#include "dslib/threed/Model3D.h"

#include <cstdint>
#include <string>

namespace dslib {

class Object3D : public virtual Object {
public:
    static constexpr unsigned CLASS_ID = 4;
    static constexpr std::uint8_t TOUCH_GRACE_FRAMES = 16;

    Object3D(bool flag1, bool flag2, bool flag3);
    Object3D(const std::string& name, bool flag1, bool flag2, bool flag3);
    Object3D(const char* name, bool flag1, bool flag2, bool flag3);
    ~Object3D() override;

    bool instanceOf(unsigned id) const override;
    void update() override;
    void render() override;
    void setScale(const basic_sVector<int>& scale) override;
    basic_sVector<int> getScale() const override;
    void setRotation(const basic_sVector<int>& rotation) override;
    basic_sVector<int> getRotation() const override;
    basic_sBox<int> getAbsBoundingBox() const override;
    basic_sBox<int> getTouchBox() const override;
    bool checkTouching(const InputEvent& event, bool allowed) const override;
    void setOpacity(int opacity) override;
    std::string toString() const override;

    Model3D& getModel() { return m_model; }
    const Model3D& getModel() const { return m_model; }
    std::uint8_t getTouchGrace() const { return m_touchGrace; }

    static bool ms_drawBoxes;

private:
    mutable Model3D m_model;
    mutable std::uint8_t m_touchGrace = 0;
};

} // namespace dslib
