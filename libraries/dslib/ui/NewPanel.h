#pragma once
// The toolkit's container: a component that groups children, may show a
// background sprite (whose box then stands for the panel's), may hide
// children that stick out of its box (clipping, whole children only), and
// may size its box to hold its children (auto fit). It draws nothing itself.

#include "dslib/ui/Component.h"

#include <string>

namespace dslib {

class NewSpriteObject;

class NewPanel : public Component {
public:
    static constexpr unsigned CLASS_ID = 6;

    NewPanel(std::uint32_t id, const std::string& resourceName, bool loadParams);
    ~NewPanel() override;

    bool instanceOf(unsigned id) const override;
    int assignFromJsonData(const Json::JsonValue* value) override;
    void setPriority(int priority) override;
    void add(Object* child) override;
    void remove(Object* child) override;
    bool isChildVisible(const Object* child) const override;
    basic_sBox<int> getAbsBoundingBox() const override;
    basic_sBox<int> getBoundingBox() const override;
    basic_sVector<int> getScale() const override;
    void setScale(const basic_sVector<int>& scale) override;
    void setColor(unsigned short color) override;
    void setOpacity(int opacity) override;
    std::string toString() const override;

    // A new background of that name (none for an empty name); clip and auto
    // fit start over.
    virtual void setResourceName(const std::string& name, bool loadParams);

    void init();
    // (0, 0) to the farthest child corner, in whole pixels.
    basic_sBox<int> getMaxBoundingBox() const;

    NewSpriteObject* getBackground() const { return m_background; }
    bool isClipping() const { return m_clip; }
    void setClip(bool clip) { m_clip = clip; }
    bool isAutoFit() const { return m_autoFit; }

protected:
    void makeBackground(bool loadParams);

    NewSpriteObject* m_background = nullptr;
    std::string m_resourceName;
    bool m_clip = false;
    bool m_autoFit = false;
};

} // namespace dslib
