/*
 * Gives a component an optional background sprite, loaded by resource name. Construction and a
 * change of resource build the sprite, then run init, which resets clipping and auto-fit, takes
 * the sprite's box and adds the sprite as a child. From then on m_background decides who answers
 * box queries: the sprite if there is one, otherwise the panel itself. Auto-fit measures the
 * children again after an add or remove, and clipping hides children that reach outside the box.
 */
#include "dslib/ui/NewPanel.h"

#include "dslib/core/GlobalTable.h"
#include "dslib/core/LayoutKeys.h"
#include "dslib/core/StringUtils.h"
#include "dslib/data/JsonPasses.h"
#include "dslib/data/JsonValue.h"
#include "dslib/data/ResourceManager.h"
#include "dslib/scene/NewSpriteObject.h"

namespace dslib {

namespace {

const int clipHash = generateHash("clip");
const int autoFitHash = generateHash("autoFit");

} // namespace

NewPanel::NewPanel(std::uint32_t id, const std::string& resourceName, bool loadParams)
    : Component(id), m_resourceName(resourceName)
{
    if (!m_resourceName.empty()) makeBackground(loadParams);
    init();
    m_flags |= FLAG_NOT_DRAWN;
}

NewPanel::~NewPanel()
{
    delete m_background;
}

void NewPanel::makeBackground(bool loadParams)
{
    // Without a resource manager the sprite is still created, on an empty reference, so
    // m_background is non-null afterwards either way.
    ResourceManager* manager = theDSLib ? theDSLib->resourceManager : nullptr;
    m_background = new NewSpriteObject(manager ? manager->get(m_resourceName) : ResourceRef<ResourceData, 0>(),
                                       NewSpriteObject::TYPE_BILLBOARD, loadParams);
}

void NewPanel::init()
{
    m_clip = false;
    m_autoFit = false;
    if (!m_background) return;
    setBoundingBox(m_background->getBoundingBox());
    // The qualified call keeps the sprite in the panel's own child list even where a subclass
    // overrides add.
    Object::add(m_background);
}

void NewPanel::setResourceName(const std::string& name, bool loadParams)
{
    m_resourceName = name;
    delete m_background;
    // An empty name builds no new sprite, and the box getters test this pointer, so it must not
    // keep the deleted one.
    m_background = nullptr;
    if (!m_resourceName.empty()) {
        makeBackground(loadParams);
        m_background->setOpacity(getOpacity());
    }
    init();
}

bool NewPanel::instanceOf(unsigned id) const
{
    return id == CLASS_ID || Component::instanceOf(id);
}

void NewPanel::setPriority(int priority)
{
    Object::setPriority(priority);
}

void NewPanel::add(Object* child)
{
    Object::add(child);
    if (m_autoFit) setBoundingBox(getMaxBoundingBox());
}

void NewPanel::remove(Object* child)
{
    Object::remove(child);
    // Measured after the removal, so the box can shrink; child itself is not touched again.
    if (m_autoFit) setBoundingBox(getMaxBoundingBox());
}

bool NewPanel::isChildVisible(const Object* child) const
{
    if (!child->isVisible()) return false;
    if (!m_clip) return true;
    const basic_sBox<int> p = getBoundingBox();
    const basic_sBox<int> c = child->getBoundingBox();
    const basic_sVector<int>& at = child->getPosition();
    // Both ends of the child must lie within the panel, edges included, in whole pixels. In a
    // panel 0 to 100 wide, a child 10 wide passes at x 90 (90 to 100) but is hidden entirely at
    // 91.
    auto inside = [](int lo, int hi, int a, int b) {
        return fx::toPixels(lo) <= fx::toPixels(a) && fx::toPixels(a) <= fx::toPixels(hi) &&
               fx::toPixels(lo) <= fx::toPixels(b) && fx::toPixels(b) <= fx::toPixels(hi);
    };
    return inside(p.min.x.raw(), p.max.x.raw(), (at.x + c.min.x).raw(), (at.x + c.max.x).raw()) &&
           inside(p.min.y.raw(), p.max.y.raw(), (at.y + c.min.y).raw(), (at.y + c.max.y).raw()) &&
           inside(p.min.z.raw(), p.max.z.raw(), (at.z + c.min.z).raw(), (at.z + c.max.z).raw());
}

basic_sBox<int> NewPanel::getMaxBoundingBox() const
{
    // Starting from zero pins the box to the origin, so children at negative coordinates never
    // extend it. Fractions are dropped: corners (40.5, 10) and (25, 60) give (0, 0) to (40, 60).
    int maxX = 0, maxY = 0;
    for (const Object* child : m_children) {
        const basic_sVector<int> corner = child->getPosition() + child->getBoundingBox().max;
        if (fx::toPixels(corner.x.raw()) > fx::toPixels(maxX)) maxX = fx::toPixels(corner.x.raw()) * fx::ONE;
        if (fx::toPixels(corner.y.raw()) > fx::toPixels(maxY)) maxY = fx::toPixels(corner.y.raw()) * fx::ONE;
    }
    return basic_sBox<int>(basic_sVector<int>(), basic_sVector<int>::fromRaw(maxX, maxY, 0));
}

basic_sBox<int> NewPanel::getAbsBoundingBox() const
{
    return m_background ? m_background->getAbsBoundingBox() : Object::getAbsBoundingBox();
}

basic_sBox<int> NewPanel::getBoundingBox() const
{
    return m_background ? m_background->getBoundingBox() : m_boundingBox;
}

basic_sVector<int> NewPanel::getScale() const
{
    return scaleOf(m_background);
}
void NewPanel::setScale(const basic_sVector<int>& scale)
{
    scaleChild(m_background, scale);
}
void NewPanel::setColor(unsigned short color)
{
    colourWithChild(m_background, color);
}
void NewPanel::setOpacity(int opacity)
{
    opacityWithChild(m_background, opacity);
}

std::string NewPanel::toString() const
{
    return Component::toString() + "::<Panel>";
}

int NewPanel::assignFromJsonData(const Json::JsonValue* value)
{
    if (!Component::assignFromJsonData(value)) return 0;
    forEachJsonPass(*this, value, [&](const Json::JsonValue& v) {
        // The resource comes first because setResourceName runs init, which would clear the clip
        // and autoFit values read below.
        if (const Json::JsonValue& resource = v.getByHash(layoutkey::resource); !resource.isEmptyValue())
            setResourceName(resource.asString(), v.getByHash(layoutkey::loadParams).asBool());
        if (const Json::JsonValue& color = v.getByHash(layoutkey::color); !color.isEmptyValue())
            setColor(jsonColour(color));
        if (const Json::JsonValue& clip = v.getByHash(clipHash); !clip.isEmptyValue()) m_clip = clip.asBool();
        const Json::JsonValue& box = v.getByHash(layoutkey::boundingBox);
        // An explicit box wins: autoFit is then not read in this pass and m_autoFit keeps its
        // value.
        if (!box.isEmptyValue()) {
            setBoundingBox(basic_sBox<int>(basic_sVector<int>(box[0u].asInt(), box[1u].asInt(), 0),
                                           basic_sVector<int>(box[2u].asInt(), box[3u].asInt(), 0)));
        } else if (const Json::JsonValue& fit = v.getByHash(autoFitHash); !fit.isEmptyValue()) {
            m_autoFit = fit.asBool();
            if (m_autoFit) setBoundingBox(getMaxBoundingBox());
        }
    });
    return 1;
}

} // namespace dslib
