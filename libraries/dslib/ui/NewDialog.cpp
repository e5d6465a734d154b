/*
 * Runs a window made of embedded parts: a client area for the content, a lock, a title bar used as
 * drag handle, and two buttons. init lays the parts out from the panel's bounding box and runs
 * again on each resize. Children added from outside are passed on to the client area, so they hide
 * and move with it. The two buttons report to receive, which turns their events into setState
 * calls; passing states such as MINIMIZING go on at once to the state they lead to.
 */
#include "dslib/ui/NewDialog.h"

#include "dslib/core/Input.h"
#include "dslib/render/Camera3D.h"
#include "port/Display.h"

namespace dslib {

namespace {

// Touchability and a touch or drag in progress are cleared together, so a part that is switched
// off is not left in the middle of a gesture.
constexpr std::uint32_t TOUCH_FLAGS = Object::FLAG_TOUCHABLE | Object::FLAG_TOUCHING | Object::FLAG_WAS_TOUCHING |
                                      Object::FLAG_DRAG_CANDIDATE | Object::FLAG_DRAGGING;

void clearTouch(Object& o)
{
    o.setFlag(TOUCH_FLAGS, false);
}

} // namespace

const char* DialogState::name(unsigned type)
{
    static const char* const names[] = {"MAXIMIZED", "MINIMIZED", "MAXIMIZING", "MINIMIZING", "CLOSING", "CLOSED"};
    // The parameter is unsigned, so a negative value arrives as a large one and also gives
    // "UNKNOWN".
    return type < 6 ? names[type] : "UNKNOWN";
}

NewDialog::TitleButton::TitleButton() : Button(TITLE_ID, nullptr, false)
{
    setFlag(FLAG_NOT_DRAWN, true);
}

void NewDialog::TitleButton::dragging(const InputEvent& event, Object*)
{
    Object* dialog = getParent();
    if (!dialog) return;
    // Moves the whole dialog by the pointer's travel since the last event. From x 100 to 103 the
    // raw position grows by 3 * fx::ONE; working on raw values keeps any fraction, and z is
    // unchanged.
    const basic_sVector<int> p = dialog->getPosition();
    const int dx = int(event.x) - int(event.lastX);
    const int dy = int(event.y) - int(event.lastY);
    dialog->setPosition(basic_sVector<int>::fromRaw(p.x.raw() + dx * fx::ONE, p.y.raw() + dy * fx::ONE, p.z.raw()));
}

NewDialog::NewDialog(unsigned id, const std::string& resource, bool draggable)
    : NewBorderPanel(id, resource), m_clientArea(0), m_lock(Lock::NONE), m_minMaxButton(MIN_MAX_ID, "", false),
      m_closeButton(CLOSE_ID, "", false)
{
    m_clientArea.setFlag(FLAG_NOT_DRAWN, true);
    build(draggable);
}

NewDialog::NewDialog(unsigned id, const std::string& resource, const std::string& minMaxArt,
                     const std::string& closeArt, bool draggable)
    : NewBorderPanel(id, resource), m_clientArea(0), m_lock(Lock::NONE), m_minMaxButton(MIN_MAX_ID, minMaxArt, false),
      m_closeButton(CLOSE_ID, closeArt, false)
{
    build(draggable);
}

void NewDialog::build(bool draggable)
{
    if (draggable)
        m_titleButton.setFlag(FLAG_DRAGGABLE, true);
    else
        m_titleButton.setFlag(FLAG_DRAGGABLE | FLAG_DRAG_CANDIDATE | FLAG_DRAGGING, false);
    m_lock.setPriority(0);
    m_clientArea.setPriority(1);
    init();
    setFlag(FLAG_NOT_DRAWN, false);
}

NewDialog::~NewDialog()
{
    // The embedded parts must leave the tree before they are destroyed.
    Object::remove(&m_closeButton);
    Object::remove(&m_minMaxButton);
    Object::remove(&m_titleButton);
    Object::remove(&m_lock);
    Object::remove(&m_clientArea);
    // Ends the subscriptions made in init, so the buttons no longer refer to a dialog that is
    // going away.
    m_closeButton.unsubscribe(this);
    m_minMaxButton.unsubscribe(this);
}

bool NewDialog::isPart(const Object* child) const
{
    // Compared by address: the parts are members of the dialog, not separately allocated objects.
    return child == &m_clientArea || child == &m_lock || child == &m_titleButton || child == &m_minMaxButton ||
           child == &m_closeButton;
}

void NewDialog::add(Object* child)
{
    // The parts must hang on the dialog itself. Sent to the client area they would vanish with it
    // on minimizing, and the client area would be added to itself.
    if (isPart(child))
        Object::add(child);
    else
        m_clientArea.Object::add(child);
}

void NewDialog::remove(Object* child)
{
    if (isPart(child))
        Object::remove(child);
    else
        m_clientArea.Object::remove(child);
}

void NewDialog::clear()
{
    // Empties the content only; the title bar, lock and buttons stay attached.
    m_clientArea.Object::clear();
}

void NewDialog::init()
{
    // The lock's parent tells the first run from later ones, so a resize keeps the grey-out and
    // lock settings in force.
    const bool first = m_lock.getParent() == nullptr;
    if (first) {
        Object::add(&m_lock);
        clearTouch(m_lock);
        m_greyOutColour = 0x2d6b;
        m_greyOutAlpha = 20;
        m_greyOutOnLock = 0;
        m_lockOn = 0;
    }
    const basic_sBox<int> b = getBoundingBox();
    const basic_sBox<int>& t = m_titleBarBox;
    // A negative maximum in m_titleBarBox means "up to the panel's edge". With a panel from (0, 0)
    // to (200, 120) and a title box from (0, 0) to (-1, 16), the title spans (0, 0) to (200, 16).
    const int maxX = t.max.x.raw() < 0 ? b.max.x.toInt() : t.max.x.toInt();
    const int maxY = t.max.y.raw() < 0 ? b.max.y.toInt() : t.max.y.toInt();
    const basic_sBox<int> title(
        basic_sVector<int>(b.min.x.toInt() + t.min.x.toInt(), b.min.y.toInt() + t.min.y.toInt(), 0),
        basic_sVector<int>(maxX, maxY, 0));
    m_titleButton.setBoundingBox(title);
    // Like the other parts, added only while it has no parent, so repeated runs do not attach it
    // twice.
    if (!m_titleButton.getParent()) Object::add(&m_titleButton);

    // The client area starts below the title and loses that height. In the example above it sits
    // at (0, 16) and its box ends at 120 - 16 = 104.
    const int titleHeight = title.max.y.toInt() - title.min.y.toInt();
    m_clientArea.setPosition(basic_sVector<int>(title.min.x.toInt(), title.max.y.toInt(), title.min.z.toInt()));
    m_clientArea.setBoundingBox(
        basic_sBox<int>(b.min, basic_sVector<int>(b.max.x.toInt(), b.max.y.toInt() - titleHeight, b.max.z.toInt())));
    if (!m_clientArea.getParent()) Object::add(&m_clientArea);

    const basic_sBox<int> closeBox = m_closeButton.getBoundingBox();
    const int closeWidth = closeBox.max.x.toInt() - closeBox.min.x.toInt();
    // Right-aligned by its own width, one pixel below the top edge: a button 12 wide in a panel
    // ending at 200 goes to x 188.
    const basic_sVector<int> closeAt =
        basic_sVector<int>(b.max.x.toInt() - closeWidth, b.min.y.toInt() + 1, b.min.z.toInt());
    m_closeButton.setPosition(closeAt);
    if (!m_closeButton.getParent()) {
        Object::add(&m_closeButton);
        // Subscribed together with the first add; a second subscription could deliver each press
        // twice.
        m_closeButton.subscribe(this);
    }
    m_minMaxButton.setPosition(basic_sVector<int>::fromRaw(closeAt.x.raw() + closeBox.min.x.raw(),
                                                           closeAt.y.raw() + closeBox.min.y.raw(),
                                                           closeAt.z.raw() + closeBox.min.z.raw()));
    if (!m_minMaxButton.getParent()) {
        Object::add(&m_minMaxButton);
        m_minMaxButton.subscribe(this);
    }
    // The layout is for the open dialog, so resizing a minimized one opens its client area again.
    setState(DialogState::MAXIMIZED, false);
}

void NewDialog::setBoundingBox(const basic_sBox<int>& box)
{
    // The box must be stored first, because init reads it back through getBoundingBox.
    NewBorderPanel::setBoundingBox(box);
    init();
}

void NewDialog::setState(DialogState::Type type, bool notify)
{
    m_state = type;
    switch (type) {
    case DialogState::MAXIMIZED:
        m_clientArea.setVisible(true);
        m_clientArea.setActive(true);
        m_clientArea.setFlag(FLAG_TOUCHABLE, true);
        // The lock takes touches only while it is on; otherwise it must not intercept those meant
        // for the content.
        if (m_lockOn)
            m_lock.setFlag(FLAG_TOUCHABLE, true);
        else
            clearTouch(m_lock);
        // The two still states return here and below, before the code that sends an event.
        return;
    case DialogState::MINIMIZED: return;
    case DialogState::MINIMIZING:
    case DialogState::CLOSING:
        // Hidden content must also stop updating and taking touches. For CLOSING, the CLOSED step
        // below then does the same to the dialog as a whole.
        m_clientArea.setVisible(false);
        m_clientArea.setActive(false);
        clearTouch(m_clientArea);
        clearTouch(m_lock);
        break;
    case DialogState::CLOSED:
        setVisible(false);
        setActive(false);
        clearTouch(*this);
        break;
    case DialogState::MAXIMIZING: break;
    }
    // The passing states go straight on; the state reached is what listeners hear.
    DialogState::Type reached = type;
    if (type == DialogState::MAXIMIZING)
        reached = DialogState::MAXIMIZED;
    else if (type == DialogState::MINIMIZING)
        reached = DialogState::MINIMIZED;
    else if (type == DialogState::CLOSING)
        reached = DialogState::CLOSED;
    // The inner call is silent, so a passing state gives at most one event. MINIMIZING with notify
    // set ends in MINIMIZED and reports MINIMIZED.
    if (reached != type) setState(reached, false);
    if (notify) Sender<DialogEvent>::send(DialogEvent{this, getId(), static_cast<std::uint8_t>(reached)});
}

void NewDialog::receive(const Event<ButtonEvent>& event)
{
    const ButtonEvent& e = event.getData();
    // One press yields several button events, GO_DOWN, DOWN, GO_UP and UP; acting on the last
    // alone makes it count once.
    if (e.state != ButtonState::UP) return;
    if (e.button == &m_closeButton)
        setState(DialogState::CLOSING, false);
    else if (e.button == &m_minMaxButton && m_state == DialogState::MAXIMIZED)
        setState(DialogState::MINIMIZING, false);
    else if (e.button == &m_minMaxButton && m_state == DialogState::MINIMIZED)
        setState(DialogState::MAXIMIZING, false);
}

void NewDialog::render()
{
    if (!m_lockOn || !m_greyOutOnLock) return;
    // The shared depth is advanced only when the grey layer is really drawn, and before it, so
    // that the layer gets a step of its own.
    Camera3D::ms_renderDepth += Camera3D::ms_renderDepthStep;
    Lock::greyOut(m_greyOutColour, m_greyOutAlpha);
}

void NewDialog::setPosition(const basic_sVector<int>& position)
{
    // Placed first, because the absolute box tested below depends on the position.
    Object::setPosition(position);
    if (!m_keepOnScreen) return;
    const basic_sBox<int> a = getAbsBoundingBox();
    int x = position.x.raw(), y = position.y.raw();
    // The left edge is tested before the right, and the top before the bottom. Past the right
    // edge, x becomes the screen width less the dialog's: on a screen 256 wide, a box from 200 to
    // 300 is put at 256 + 200 - 300 = 156.
    if (a.min.x.raw() < 0)
        x = 0;
    else if (a.max.x.toInt() > LCD_WIDTH)
        x = (LCD_WIDTH + a.min.x.toInt() - a.max.x.toInt()) * fx::ONE;
    if (a.min.y.raw() < 0)
        y = 0;
    else if (a.max.y.toInt() > LCD_HEIGHT)
        y = (LCD_HEIGHT + a.min.y.toInt() - a.max.y.toInt()) * fx::ONE;
    Object::setPosition(basic_sVector<int>::fromRaw(x, y, position.z.raw()));
}

void NewDialog::setHorCentered()
{
    const basic_sBox<int> b = getBoundingBox();
    const int w = b.max.x.toInt() - b.min.x.toInt();
    // Goes through setPosition, so the on-screen limits still apply. y is cut to whole pixels and
    // z becomes 0; an odd width such as 101 is halved to 50.
    setPosition(basic_sVector<int>(LCD_WIDTH_HALF - w / 2, getPosition().y.toInt(), 0));
}

void NewDialog::setVertCentered()
{
    const basic_sBox<int> b = getBoundingBox();
    const int h = b.max.y.toInt() - b.min.y.toInt();
    setPosition(basic_sVector<int>(getPosition().x.toInt(), LCD_HEIGHT_HALF - h / 2, 0));
}

bool NewDialog::instanceOf(unsigned id) const
{
    if (id == CLASS_ID || id == 6) return true;
    return Component::instanceOf(id);
}

std::string NewDialog::toString() const
{
    std::string s = Panel::toString() + "::<NewDialog:" + " [state=" + DialogState::name(m_state) + "]";
    if (hasFlag(FLAG_DRAG_CANDIDATE)) s += " dragging";
    s += m_lockOn ? " locked>" : ">";
    return s;
}

} // namespace dslib
