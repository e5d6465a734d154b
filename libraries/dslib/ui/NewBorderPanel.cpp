/*
 * Builds up to nine sprite pieces from one base name and lays them out against the panel's box.
 * Both setResource, which replaces the pieces, and setBoundingBox end in setPositions, which
 * measures the pieces and places them inside or around the box. Colour and opacity are handed on
 * to the pieces that exist. Positions are raw 20.12 numbers, so piece sizes, held in whole pixels,
 * are multiplied by fx::ONE first.
 */
#include "dslib/ui/NewBorderPanel.h"

#include "dslib/core/GlobalTable.h"
#include "dslib/core/LayoutKeys.h"
#include "dslib/core/StringUtils.h"
#include "dslib/data/JsonPasses.h"
#include "dslib/data/JsonValue.h"
#include "dslib/data/ResourceManager.h"
#include "dslib/render/BillboardNewSprite.h"
#include "dslib/scene/NewSpriteObject.h"

namespace dslib {

namespace {

const int hasInnerBorderHash = generateHash("hasInnerBorder");

// Whole pixels, rounded down, still in 20.12.
int fl(int v)
{
    // With 4096 to the pixel, 6144 (1.5 pixels) gives 4096.
    return fx::fromPixels(fx::toPixels(v));
}

struct Size {
    int w = 0, h = 0, d = 0; // whole pixels
};

Size sizeOf(NewSpriteObject* piece)
{
    if (!piece) return {};
    const basic_sBox<int> b = piece->getBoundingBox();
    return {b.max.x.toInt() - b.min.x.toInt(), b.max.y.toInt() - b.min.y.toInt(), b.max.z.toInt() - b.min.z.toInt()};
}

basic_sVector<int> at(std::int64_t x, std::int64_t y, std::int64_t z)
{
    return basic_sVector<int>::fromRaw(static_cast<int>(x), static_cast<int>(y), static_cast<int>(z));
}

// Draw size in pixels (0 on an axis: the frame's own size).
void drawSize(NewSpriteObject* piece, std::int64_t w, std::int64_t h, std::int64_t d)
{
    if (BillboardNewSprite* sprite = piece->getSprite()) sprite->m_size = at(w, h, d);
}

} // namespace

// Indexed by Piece, so the order must match the enum; the centre uses the bare base name.
const char* const NewBorderPanel::ms_suffixes[PIECE_COUNT] = {"",    "_top", "_bottom", "_left", "_right",
                                                              "_tl", "_tr",  "_bl",     "_br"};
bool NewBorderPanel::ms_useProperties = false;

NewBorderPanel::NewBorderPanel(unsigned id, const std::string& resource)
    : Panel(id, nullptr, 0), m_resourceName(resource)
{
    if (!m_resourceName.empty()) setResource(m_resourceName);
    m_flags |= FLAG_NOT_DRAWN;
}

NewBorderPanel::~NewBorderPanel()
{
    deletePieces();
}

void NewBorderPanel::deletePieces()
{
    // The loop takes the pointers by reference so that the array itself is nulled: setResource
    // skips slots without a resource, and setPositions would otherwise use a deleted piece there.
    for (NewSpriteObject*& piece : m_pieces) {
        delete piece;
        piece = nullptr;
    }
}

bool NewBorderPanel::instanceOf(unsigned id) const
{
    return id == CLASS_ID || Panel::instanceOf(id);
}

void NewBorderPanel::setResource(const std::string& name)
{
    m_resourceName = name;
    ResourceManager* manager = theDSLib ? theDSLib->resourceManager : nullptr;
    // The nine piece names share one buffer.
    std::string pieceName;
    // Without a resource manager every slot becomes empty, so the old pieces go and no new ones
    // are made.
    for (int i = 0; i < PIECE_COUNT; ++i)
        m_resources[i] = manager ? manager->getNonSafe(pieceName.assign(name).append(ms_suffixes[i]))
                                 : ResourceRef<ResourceData, 0>();
    deletePieces();
    for (int i = 0; i < PIECE_COUNT; ++i) {
        if (!m_resources[i]) continue;
        auto* piece = new NewSpriteObject(m_resources[i], NewSpriteObject::TYPE_BILLBOARD, ms_useProperties);
        // setOpacity reaches only the pieces present at the time, so a new piece has to fetch the
        // panel's value.
        piece->setOpacity(getOpacity());
        if (ms_useProperties && piece->getSprite()) piece->getSprite()->m_pivot = piece->getBoundingBox().min;
        m_pieces[i] = piece;
        add(piece);
    }
    setPositions();
}

void NewBorderPanel::setPositions()
{
    const basic_sBox<int>& box = m_boundingBox;
    const std::int64_t x0 = box.min.x.raw(), y0 = box.min.y.raw(), z0 = box.min.z.raw();
    const std::int64_t x1 = box.max.x.raw(), y1 = box.max.y.raw(), z1 = box.max.z.raw();
    const std::int64_t fx0 = fl(box.min.x.raw()), fy0 = fl(box.min.y.raw());
    const std::int64_t fx1 = fl(box.max.x.raw()), fy1 = fl(box.max.y.raw());
    const int W = box.max.x.toInt() - box.min.x.toInt();
    const int H = box.max.y.toInt() - box.min.y.toInt();
    const Size tl = sizeOf(m_pieces[TOP_LEFT]), tr = sizeOf(m_pieces[TOP_RIGHT]);
    const Size bl = sizeOf(m_pieces[BOTTOM_LEFT]), br = sizeOf(m_pieces[BOTTOM_RIGHT]);
    const Size top = sizeOf(m_pieces[TOP]), bottom = sizeOf(m_pieces[BOTTOM]);
    const Size left = sizeOf(m_pieces[LEFT]), right = sizeOf(m_pieces[RIGHT]);
    constexpr std::int64_t P = fx::ONE;
    auto place = [this](Piece piece, const basic_sVector<int>& position) {
        if (m_pieces[piece]) m_pieces[piece]->setPosition(position);
    };
    auto stretch = [this](Piece piece, std::int64_t w, std::int64_t h, std::int64_t d, bool shown) {
        if (NewSpriteObject* p = m_pieces[piece]) {
            drawSize(p, w, h, d);
            p->setVisible(shown);
        }
    };

    if (m_hasInnerBorder) {
        // What the corners leave free along each side. A box of 100 by 40 with 8 by 8 corners
        // gives edges of 84 and 24, and a centre of 84 by 24 placed 8 pixels in from the left and
        // top. Opposite sides are measured separately, since their corners may differ.
        const int topLen = W - tl.w - tr.w, bottomLen = W - bl.w - br.w;
        const int leftLen = H - tl.h - bl.h, rightLen = H - tr.h - br.h;
        place(TOP_LEFT, at(x0, y0, z0));
        place(TOP_RIGHT, at(fx1 - tr.w * P, fy0, 0));
        place(BOTTOM_LEFT, at(fx0, fy1 - bl.h * P, 0));
        place(BOTTOM_RIGHT, at(x1 - br.w * P, y1 - br.h * P, z1 - br.d * P));
        place(TOP, at(x0 + tl.w * P, y0, z0));
        // An edge with no room is hidden, because a draw size of 0 would show it at its frame's
        // own size. A box 16 wide with corners 8 wide leaves 0, which hides the top, the bottom
        // and the centre.
        stretch(TOP, topLen * P, 0, 0, topLen >= 1);
        place(BOTTOM, at(fx0 + bl.w * P, fy1 - bottom.h * P, 0));
        stretch(BOTTOM, bottomLen * P, 0, 0, bottomLen >= 1);
        place(LEFT, at(fx0, fy0 + tl.h * P, 0));
        stretch(LEFT, 0, leftLen * P, 0, leftLen >= 1);
        place(RIGHT, at(fx1 - right.w * P, fy0 + tr.h * P, 0));
        stretch(RIGHT, 0, rightLen * P, 0, rightLen >= 1);
        place(CENTRE, at(x0 + tl.w * P, y0 + tl.h * P, z0));
        // The centre's width follows the two top corners and its height the two left ones; the
        // bottom right corner has no say.
        stretch(CENTRE, topLen * P, leftLen * P, 0, topLen >= 1 && leftLen >= 1);
        return;
    }
    // Around the box, pieces at the top and left move out by their own size, and those at the
    // bottom and right start at its far side. For a box from x 10 to 110, a left edge 8 wide
    // starts at 2 and the right edge at 110.
    place(TOP_LEFT, at(x0 - tl.w * P, y0 - tl.h * P, z0 - tl.d * P));
    place(TOP_RIGHT, at(fx1, fy0 - tr.h * P, 0));
    place(BOTTOM_LEFT, at(fx0 - bl.w * P, fy1, 0));
    place(BOTTOM_RIGHT, at(x1, y1, z1));
    place(TOP, at(fx0, fy0 - top.h * P, 0));
    place(BOTTOM, at(fx0, fy1, 0));
    place(LEFT, at(fx0 - left.w * P, fy0, 0));
    place(RIGHT, at(fx1, fy0, 0));
    place(CENTRE, at(x0, y0, z0));
    // Around the box every piece shows: an earlier inner layout on a smaller
    // box may have hidden edges and centre, and nothing else would show them.
    stretch(TOP, W * P, 0, 0, true);
    stretch(BOTTOM, W * P, 0, 0, true);
    stretch(LEFT, 0, H * P, 0, true);
    stretch(RIGHT, 0, H * P, 0, true);
    // The centre covers the box's exact extent, fraction and depth included, while the edges are
    // stretched by whole pixels.
    stretch(CENTRE, x1 - x0, y1 - y0, z1 - z0, true);
    for (Piece corner : {TOP_LEFT, TOP_RIGHT, BOTTOM_LEFT, BOTTOM_RIGHT})
        if (m_pieces[corner]) m_pieces[corner]->setVisible(true);
}

void NewBorderPanel::setBoundingBox(const basic_sBox<int>& box)
{
    // Stored first, since setPositions reads m_boundingBox.
    Object::setBoundingBox(box);
    setPositions();
}

void NewBorderPanel::setColor(unsigned short color)
{
    Object::setColor(color);
    for (NewSpriteObject* piece : m_pieces)
        if (piece) piece->setColor(color);
}

void NewBorderPanel::setOpacity(int opacity)
{
    Object::setOpacity(opacity);
    for (NewSpriteObject* piece : m_pieces)
        if (piece) piece->setOpacity(opacity);
}

void NewBorderPanel::setPriority(int priority)
{
    // Unlike colour and opacity, the priority is not handed to the pieces here.
    Object::setPriority(priority);
}

int NewBorderPanel::assignFromJsonData(const Json::JsonValue* value)
{
    if (!Component::assignFromJsonData(value)) return 0;
    forEachJsonPass(*this, value, [&](const Json::JsonValue& v) {
        // A JSON null is present like any other value, as for every component.
        auto present = [](const Json::JsonValue& j) { return !j.isEmptyValue(); };
        // The resource comes first so that a colour in the same value reaches the newly made
        // pieces.
        if (const Json::JsonValue& resource = v.getByHash(layoutkey::resource); present(resource))
            setResource(resource.asString());
        // setInnerBorder only stores the flag; read before the box, it takes effect in the layout
        // that setBoundingBox starts.
        if (const Json::JsonValue& inner = v.getByHash(hasInnerBorderHash); present(inner))
            setInnerBorder(inner.asBool());
        if (const Json::JsonValue& box = v.getByHash(layoutkey::boundingBox); present(box))
            setBoundingBox(basic_sBox<int>(basic_sVector<int>(box[0u].asInt(), box[1u].asInt(), 0),
                                           basic_sVector<int>(box[2u].asInt(), box[3u].asInt(), 0)));
        if (const Json::JsonValue& color = v.getByHash(layoutkey::color); present(color)) setColor(jsonColour(color));
    });
    return 1;
}

} // namespace dslib
