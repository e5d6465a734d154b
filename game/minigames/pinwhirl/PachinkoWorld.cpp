/*
 * Simulates the pinwhirl board in Box2D: fixed lines and pins, falling balls and a movable
 * catcher, each tracked body carrying a PhysicsObjInfo with its type and sprite. During a step the
 * contact listener only records which fixtures touch. Afterwards updatePhysicsWorld moves the
 * sprites, turns the recorded contacts into points, sounds, catches and lost balls, and removes
 * pins whose light animation has ended. The split is needed because Box2D does not allow bodies to
 * be destroyed while it steps. Pixels and metres are exchanged through the conv functions, whose
 * offsets the constructor sets first.
 */
#include "game/minigames/pinwhirl/PachinkoWorld.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <numbers>

#include "dslib/core/BrontSound.h"
#include "dslib/core/GlobalTable.h"
#include "dslib/core/SinCosTable.h"
#include "dslib/data/ResourceManager.h"
#include "dslib/data/SpriteResourceData.h"
#include "dslib/render/BillboardNewSprite.h"
#include "dslib/scene/NewSpriteObject.h"
#include "dslib/ui/NewButton.h"
#include "game/foundation/HostLink.h"
#include "game/foundation/Micromod.h"
#include "game/foundation/Pixels.h"
#include "game/foundation/TitleSound.h"
#include "game/minigames/pinwhirl/PegLayout.h"
#include "port/Display.h"
#include <vo/Lines.h>

namespace game {

namespace {

constexpr std::uint32_t TRUCK_CATCHER_MICROMOD = 7;
constexpr int KVADRA_OFFSET_X = 48;
constexpr int KVADRA_OFFSET_Y = 16;
constexpr int BOARD_HEIGHT_PX = 240;
constexpr const char* BLUE_PIN_RESOURCE = "minigames/pinwhirl/pin_Blue";
constexpr const char* GOLD_PIN_RESOURCE = "minigames/pinwhirl/pin_Gold";
constexpr vo::Effect BLUE_PIN_SFX = vo::fx::PW_SFX_RegPinHit_1;
constexpr vo::Effect BUMPER_SFX = vo::fx::PW_SFX_BumperHit;

// The board's fixed lines in board pixels: the floor first, then the walls
// that frame the launcher's chute and the field.
struct BoardLine {
    int x1, y1, x2, y2;
    PachinkoPhysicsWorld::PhysicsObjType type;
};
constexpr BoardLine BOARD_LINES[] = {
    {0, 239, 319, 239, PachinkoPhysicsWorld::FLOOR},  {148, 0, 148, 239, PachinkoPhysicsWorld::WALL},
    {160, 55, 148, 87, PachinkoPhysicsWorld::WALL},   {148, 152, 159, 182, PachinkoPhysicsWorld::WALL},
    {142, 182, 158, 182, PachinkoPhysicsWorld::WALL}, {142, 183, 142, 209, PachinkoPhysicsWorld::WALL},
    {148, 52, 160, 55, PachinkoPhysicsWorld::WALL},   {307, 88, 307, 239, PachinkoPhysicsWorld::WALL},
    {294, 56, 307, 87, PachinkoPhysicsWorld::WALL},   {307, 152, 294, 182, PachinkoPhysicsWorld::WALL},
    {295, 182, 313, 182, PachinkoPhysicsWorld::WALL}, {295, 55, 315, 53, PachinkoPhysicsWorld::WALL},
    {313, 52, 313, 10, PachinkoPhysicsWorld::WALL},
};

// Launch speed 30 m/s as the 16.16 product's factor (30 x 4096, shifted by 8).
constexpr std::int64_t LAUNCH_SPEED_FACTOR = 122880;

bool sameContact(const PachinkoContact& entry, const PachinkoContact& pair)
{
    return (entry.fixtureA == pair.fixtureA && entry.fixtureB == pair.fixtureB) ||
           (entry.fixtureA == pair.fixtureB && entry.fixtureB == pair.fixtureA);
}

// The body holds a bare pointer, so whoever destroys the body must delete the info first and then
// clear the pointer.
void setUserData(b2Body* body, PachinkoPhysicsWorld::PhysicsObjInfo* info)
{
    body->GetUserData().pointer = reinterpret_cast<std::uintptr_t>(info);
}

} // namespace

// ---- contact listener --------------------------------------------------------

PachinkoContactListener::~PachinkoContactListener() = default;

// A touch is listed once, when it begins, and stays until it ends or a handler removes it. A
// lasting touch is therefore seen again in every frame's collision pass.
void PachinkoContactListener::BeginContact(b2Contact* contact)
{
    contacts.push_back({contact->GetFixtureA(), contact->GetFixtureB()});
}

void PachinkoContactListener::EndContact(b2Contact* contact)
{
    removeContact({contact->GetFixtureA(), contact->GetFixtureB()});
}

// Matches the pair in either order. Finding nothing is normal: handlers drop a fixture's contacts
// early, and Box2D still calls EndContact when the bodies part or one of them is destroyed while
// touching.
void PachinkoContactListener::removeContact(PachinkoContact pair)
{
    auto it = std::find_if(contacts.begin(), contacts.end(),
                           [&](const PachinkoContact& entry) { return sameContact(entry, pair); });
    if (it != contacts.end()) contacts.erase(it);
}

void PachinkoContactListener::removeAllContactsWith(const b2Fixture* fixture)
{
    contacts.remove_if(
        [&](const PachinkoContact& entry) { return entry.fixtureA == fixture || entry.fixtureB == fixture; });
}

// ---- body info ---------------------------------------------------------------

PachinkoPhysicsWorld::PhysicsObjInfo::~PhysicsObjInfo()
{
    // Only a ball's info owns its sprite; pin and catcher sprites are left alone. A sprite that
    // still has a parent is flagged for removal rather than deleted, so the parent is not left
    // with a dangling child.
    if (type == BALL && sprite) {
        if (sprite->getParent())
            sprite->setFlag(dslib::Object::FLAG_REMOVE_PENDING | dslib::Object::FLAG_OWNED, true);
        else
            delete sprite;
    }
    sprite = nullptr;
}

// Gives null for a null body and for one without user data, such as the screen border, so callers
// must check. The const_cast lets the const pin counters share this lookup.
PachinkoPhysicsWorld::PhysicsObjInfo* PachinkoPhysicsWorld::infoOf(const b2Body* body)
{
    return body ? reinterpret_cast<PhysicsObjInfo*>(const_cast<b2Body*>(body)->GetUserData().pointer) : nullptr;
}

// ---- conversions -------------------------------------------------------------

int PachinkoPhysicsWorld::convToScreenX(float x)
{
    return int(x * PIXELS_PER_METRE) + ms_kvadraOffsetX;
}

int PachinkoPhysicsWorld::convToScreenY(float y)
{
    // Physics y grows upward and screen y downward, so the board's bottom edge is y 0. With an
    // offset of 16, y 0 lands on pixel row 256, and one metre up lands PIXELS_PER_METRE rows
    // higher.
    return ms_kvadraOffsetY + BOARD_HEIGHT_PX - int(y * PIXELS_PER_METRE);
}

float PachinkoPhysicsWorld::convToPhysicsX(int px)
{
    return float(px - ms_kvadraOffsetX) / PIXELS_PER_METRE;
}

float PachinkoPhysicsWorld::convToPhysicsY(int py)
{
    return float(ms_kvadraOffsetY + BOARD_HEIGHT_PX - py) / PIXELS_PER_METRE;
}

b2Vec2 PachinkoPhysicsWorld::launchVelocity(int rotation)
{
    // The launcher's integer rotation is read as 1/4096 radian here (the
    // sprite draws the same number as 1/65536 turn), looked up in the
    // engine's 4096-step table with the table's own rounding.
    constexpr std::int64_t TURN_SCALE = std::int64_t(281474976710656.0 / (2.0 * std::numbers::pi));
    const std::int64_t k = rotation;
    // The scale is 2^48 over two pi, so the shift leaves rotation / (2 pi) as the table step:
    // 6434, a quarter turn in 1/4096 radian, gives step 1024. The mask wraps negative angles, so
    // -1 becomes step 4095.
    const int index = int(((k * TURN_SCALE + (std::int64_t(1) << 43)) >> 48) & (SIN_COS_STEPS - 1));
    const std::int64_t s = ::SinCosTable16[index * 2];
    const std::int64_t c = ::SinCosTable16[index * 2 + 1];
    // A table value of 4096 gives 4096 x 122880 >> 8 = 1966080, which is 30.0 once divided by
    // 65536. The cosine is negated because a launch at rotation 0 must head down, towards smaller
    // y.
    const std::int64_t vx = (s * LAUNCH_SPEED_FACTOR) >> 8;
    const std::int64_t vy = (-c * LAUNCH_SPEED_FACTOR) >> 8;
    return b2Vec2(float(vx) / 65536.0f, float(vy) / 65536.0f);
}

// ---- construction ------------------------------------------------------------

PachinkoPhysicsWorld::PachinkoPhysicsWorld(PachinkoWorldOwner& owner) : game(owner)
{
    catcherSpeed = Micromod::isActivated(TRUCK_CATCHER_MICROMOD) ? 0.75f : 0.5f;
    catcherEnabled = true;
    // Every conversion below uses these offsets, so they have to be set before the border, lines,
    // pins and catcher are placed.
    ms_kvadraOffsetX = g_isKvadra ? KVADRA_OFFSET_X : 0;
    ms_kvadraOffsetY = g_isKvadra ? KVADRA_OFFSET_Y : 0;

    world = new b2World(gravity);
    world->SetAllowSleeping(true);
    contactListener = new PachinkoContactListener();
    world->SetContactListener(contactListener);

    walls.reserve(32);
    pins.reserve(48);

    // The screen's own border (not the board's), untracked: balls that reach
    // it are never reported.
    const float left = convToPhysicsX(0);
    const float top = convToPhysicsY(0);
    const float right = convToPhysicsX(dslib::LCD_WIDTH);
    const float bottom = convToPhysicsY(dslib::LCD_HEIGHT);
    const b2Vec2 border[4][2] = {
        {{left, top}, {right, top}},
        {{left, top}, {left, bottom}},
        {{left, bottom}, {right, bottom}},
        {{right, top}, {right, bottom}},
    };
    // These bodies get no user data, so updateCollisionResult finds no info for them and skips
    // their contacts. They are in no list either and go when the world is deleted.
    for (const auto& edge : border) {
        b2BodyDef def;
        b2Body* body = world->CreateBody(&def);
        b2EdgeShape shape;
        shape.SetTwoSided(edge[0], edge[1]);
        b2FixtureDef fixture;
        fixture.shape = &shape;
        fixture.friction = 0.2f;
        fixture.restitution = 0.0f;
        body->CreateFixture(&fixture);
    }

    // The offset added here is taken off again by the conversion, so the lines have the same
    // physics position with or without it. The floor at row 239 always ends up one pixel above y
    // 0.
    for (const BoardLine& line : BOARD_LINES)
        addCollisionLine(convToPhysicsX(line.x1 + ms_kvadraOffsetX), convToPhysicsY(line.y1 + ms_kvadraOffsetY),
                         convToPhysicsX(line.x2 + ms_kvadraOffsetX), convToPhysicsY(line.y2 + ms_kvadraOffsetY),
                         line.type);

    setUpPins(game.getPegLayout());
    addCatcher(CATCHER_HALF_WIDTH, game.getCatcherSprite());
    // The catcher starts out of play. catcherEnabled was set to true above so that this call
    // counts as a change and really shifts it off the board.
    setCatcherEnabled(false);
}

PachinkoPhysicsWorld::~PachinkoPhysicsWorld()
{
    // Bodies go while the listener is still alive, because destroying a touching body calls
    // EndContact on it. Only then can the listener be detached and deleted, and the world last.
    for (b2Body* body : walls)
        destroyBody(body);
    walls.clear();
    destroyAllPins();
    for (b2Body* body : balls)
        destroyBody(body);
    balls.clear();
    destroyCatcher();
    world->SetContactListener(nullptr);
    delete contactListener;
    delete world;
}

void PachinkoPhysicsWorld::addCollisionLine(float x1, float y1, float x2, float y2, PhysicsObjType type)
{
    b2BodyDef def;
    b2Body* body = world->CreateBody(&def);
    b2EdgeShape shape;
    shape.SetTwoSided(b2Vec2(x1, y1), b2Vec2(x2, y2));
    b2FixtureDef fixture;
    fixture.shape = &shape;
    fixture.friction = 0.0f;
    fixture.restitution = 0.6f;
    body->CreateFixture(&fixture);
    setUserData(body, new PhysicsObjInfo(type, nullptr));
    walls.push_back(body);
}

void PachinkoPhysicsWorld::addPin(float x, float y, float radius, PhysicsObjType type, dslib::NewSpriteObject* sprite)
{
    b2BodyDef def;
    def.position.Set(x, y);
    b2Body* body = world->CreateBody(&def);
    b2CircleShape shape;
    shape.m_radius = radius;
    b2FixtureDef fixture;
    fixture.shape = &shape;
    fixture.friction = 0.1f;
    fixture.restitution = 0.7f;
    body->CreateFixture(&fixture);
    setUserData(body, new PhysicsObjInfo(type, sprite));
    pins.push_back(body);
}

// Can be called again to rebuild the board: the old pin bodies go first, and sprites hidden by
// destroyPin are shown again. Numbers run Pin01, Pin02 and so on, and gaps in the layout are
// skipped.
void PachinkoPhysicsWorld::setUpPins(PegLayout& layout)
{
    destroyAllPins();
    dslib::ResourceRef<dslib::ResourceData, 0> blue;
    dslib::ResourceRef<dslib::ResourceData, 0> gold;
    if (theDSLib && theDSLib->resourceManager) {
        blue = theDSLib->resourceManager->get(BLUE_PIN_RESOURCE);
        gold = theDSLib->resourceManager->get(GOLD_PIN_RESOURCE);
    }
    for (int i = 1; i <= MAX_PINS; ++i) {
        char name[8];
        std::snprintf(name, sizeof name, "Pin%02d", i);
        if (!layout.hasObject(name)) continue;
        auto* pin = dynamic_cast<dslib::NewSpriteObject*>(layout.getObject(name));
        if (!pin) continue;
        pin->setVisible(true);
        if (pin->getSprite()) pin->getSprite()->m_batched = 1;
        const dslib::basic_sVector<int>& at = pin->getAbsPosition();
        const float x = convToPhysicsX(wholePixels(at.x));
        const float y = convToPhysicsY(wholePixels(at.y));
        dslib::ResourceLoader* shown = pin->getResourceLoader();
        // The pin's kind is read from its art, by comparing resource loaders. A pin showing
        // neither resource becomes a bumper, and so does every pin when neither resource is
        // available.
        if (blue && shown == blue.getLoader())
            addPin(x, y, PIN_RADIUS, BLUE_PIN, pin);
        else if (gold && shown == gold.getLoader())
            addPin(x, y, PIN_RADIUS, GOLD_PIN, pin);
        else
            addPin(x, y, BUMPER_RADIUS, BUMPER, pin);
    }
}

b2Body* PachinkoPhysicsWorld::addBall(dslib::Object* launcher, dslib::NewSpriteObject* sprite)
{
    if (!sprite) return nullptr;
    if (!launcher) {
        // The sprite is handed over to this method even when no ball can be made. This temporary
        // info releases it on leaving the scope, just as a destroyed ball would.
        PhysicsObjInfo release(BALL, sprite);
        return nullptr;
    }
    const dslib::basic_sVector<int>& from = launcher->getPosition();
    sprite->setPosition(from);

    b2BodyDef def;
    def.type = b2_dynamicBody;
    def.position.Set(convToPhysicsX(wholePixels(from.x)), convToPhysicsY(wholePixels(from.y)));
    b2Body* body = world->CreateBody(&def);
    b2CircleShape shape;
    shape.m_radius = BALL_RADIUS;
    b2FixtureDef fixture;
    fixture.shape = &shape;
    // Box2D combines friction as the root of the product, so zero here makes every ball contact
    // frictionless. Restitution takes the larger value: 0.7 against a pin, 0.6 against a wall, and
    // 0.4 against the catcher's base.
    fixture.friction = 0.0f;
    fixture.restitution = 0.4f;
    fixture.density = 1.0f;
    body->CreateFixture(&fixture);
    body->SetLinearVelocity(launchVelocity(wholePixels(launcher->getRotation().z)));
    setUserData(body, new PhysicsObjInfo(BALL, sprite));
    balls.push_back(body);
    return body;
}

void PachinkoPhysicsWorld::addCatcher(float halfWidth, dslib::NewSpriteObject* sprite)
{
    float x = 0.0f;
    float y = 0.0f;
    if (sprite) {
        x = convToPhysicsX(wholePixels(sprite->getPosition().x));
        y = convToPhysicsY(wholePixels(sprite->getPosition().y));
    }
    const bool truck = Micromod::isActivated(TRUCK_CATCHER_MICROMOD);
    auto makeBody = [&](const b2Shape& shape, float restitution, PhysicsObjType type) {
        b2BodyDef def;
        // A kinematic body pushes balls but is not pushed back, and it does not collide with the
        // static walls, so moveCatcher has to limit its range itself.
        def.type = b2_kinematicBody;
        def.position.Set(x, y);
        b2Body* body = world->CreateBody(&def);
        b2FixtureDef fixture;
        fixture.shape = &shape;
        fixture.friction = 0.3f;
        fixture.restitution = restitution;
        body->CreateFixture(&fixture);
        setUserData(body, new PhysicsObjInfo(type, sprite));
        return body;
    };

    b2PolygonShape base;
    // The base reaches from 3.4 below the catcher's origin to 0.6 above it. It is a separate body
    // from the side walls because the type is stored per body, and only touching the base counts
    // as a catch.
    base.SetAsBox(halfWidth, 2.0f, b2Vec2(0.0f, -1.4f), 0.0f);
    catcherBase = makeBody(base, 0.1f, CATCHER);

    b2PolygonShape leftWall;
    b2PolygonShape rightWall;
    if (truck) {
        // The cab replaces the thin left wall with a solid shape 7.2 wide. The right wall sits
        // just outside the base here, while the plain catcher's walls are centred on the base's
        // edges.
        const b2Vec2 cab[5] = {{0.2f, -6.0f}, {0.2f, 9.0f}, {-5.0f, 8.4f}, {-7.0f, 1.0f}, {-7.0f, -6.0f}};
        leftWall.Set(cab, 5);
        rightWall.SetAsBox(0.4f, 3.4f, b2Vec2(halfWidth + 0.4f, 2.8f), 0.0f);
    } else {
        leftWall.SetAsBox(0.8f, 3.4f, b2Vec2(-halfWidth, 3.4f), 0.0f);
        rightWall.SetAsBox(0.8f, 3.4f, b2Vec2(halfWidth, 3.4f), 0.0f);
    }
    catcherLeft = makeBody(leftWall, 0.7f, CATCHER_WALL);
    catcherRight = makeBody(rightWall, 0.7f, CATCHER_WALL);
    catcherX = x;
}

// ---- catcher -----------------------------------------------------------------

void PachinkoPhysicsWorld::placeCatcher(float x)
{
    // Remembers where the catcher belongs, so updatePhysicsWorld can undo the drift of a step. All
    // three bodies share one origin, since their shapes carry their own offsets.
    catcherX = x;
    const float y = catcherBase->GetPosition().y;
    catcherBase->SetTransform(b2Vec2(x, y), catcherBase->GetAngle());
    catcherLeft->SetTransform(b2Vec2(x, y), catcherLeft->GetAngle());
    catcherRight->SetTransform(b2Vec2(x, y), catcherRight->GetAngle());
}

// Shifts the catcher only when the state changes, so repeated calls with the same value do not
// push it further. The shift bypasses the limits that moveCatcher applies.
void PachinkoPhysicsWorld::setCatcherEnabled(bool enabled)
{
    if (!catcherBase) return;
    float x = catcherBase->GetPosition().x;
    if (catcherEnabled && !enabled) {
        catcherEnabled = false;
        x -= CATCHER_OFF_BOARD_SHIFT;
    } else if (!catcherEnabled && enabled) {
        catcherEnabled = true;
        x += CATCHER_OFF_BOARD_SHIFT;
    }
    placeCatcher(x);
}

void PachinkoPhysicsWorld::moveCatcher(int step)
{
    if (!catcherEnabled || !catcherBase) return;
    const float v = float(step) * catcherSpeed;
    // The step is applied as a distance at once: a step of 2 at speed 0.5 moves the catcher by one
    // metre, cut off at the range limits.
    placeCatcher(std::clamp(catcherBase->GetPosition().x + v, CATCHER_MIN_X, CATCHER_MAX_X));
    // The unclamped step as a velocity for the next step only, so the moving
    // cart pushes the balls it meets.
    for (b2Body* body : {catcherBase, catcherLeft, catcherRight})
        body->SetLinearVelocity(b2Vec2(v, 0.0f));
}

// ---- the frame ---------------------------------------------------------------

void PachinkoPhysicsWorld::updatePhysicsWorld()
{
    world->Step(TIME_STEP, VELOCITY_ITERATIONS, POSITION_ITERATIONS);
    // Only a catcher that was given a velocity moved in the step: put it back
    // (moving a body costs the broad phase, so a resting one is left alone).
    if (catcherBase && catcherBase->GetLinearVelocity().x != 0.0f) {
        for (b2Body* body : {catcherBase, catcherLeft, catcherRight})
            body->SetLinearVelocity(b2Vec2(0.0f, 0.0f));
        placeCatcher(catcherX);
    }
    // Sprites are moved before contacts are handled, so points for a caught ball appear where the
    // ball is in this frame.
    updateSpritePositions();
    updateCollisionResult(0);
    destroyExpiredPins();
}

void PachinkoPhysicsWorld::updateSpritePositions()
{
    auto follow = [](b2Body* body) {
        PhysicsObjInfo* info = infoOf(body);
        if (!info || !info->sprite) return;
        const b2Vec2 p = body->GetPosition();
        info->sprite->setPosition(pixelPoint(convToScreenX(p.x), convToScreenY(p.y)));
    };
    for (b2Body* ball : balls)
        follow(ball);
    // The three catcher bodies share one sprite and one origin, so following the base is enough.
    if (catcherBase) follow(catcherBase);
}

// Handles the contacts from index start on. A handler that removes contacts invalidates the
// iterator, so it calls this method again and returns. Resuming at i - 1 allows for one removed
// entry before the current one; at i = 0 that gives -1, which is raised to 0.
void PachinkoPhysicsWorld::updateCollisionResult(int start)
{
    std::list<PachinkoContact>& contacts = contactListener->contacts;
    const int first = std::max(start, 0);
    bool metCatcherWall = false;
    int i = 0;
    for (auto it = contacts.begin(); it != contacts.end(); ++it, ++i) {
        if (i < first) continue;
        b2Body* bodyA = it->fixtureA->GetBody();
        b2Body* bodyB = it->fixtureB->GetBody();
        PhysicsObjInfo* infoA = infoOf(bodyA);
        PhysicsObjInfo* infoB = infoOf(bodyB);
        if (!infoA || !infoB) continue;

        b2Body* ball = nullptr;
        b2Body* other = nullptr;
        b2Fixture* ballFixture = nullptr;
        b2Fixture* otherFixture = nullptr;
        if (infoA->type == BALL) {
            ball = bodyA, other = bodyB, ballFixture = it->fixtureA, otherFixture = it->fixtureB;
        } else if (infoB->type == BALL) {
            ball = bodyB, other = bodyA, ballFixture = it->fixtureB, otherFixture = it->fixtureA;
        } else {
            continue;
        }
        PhysicsObjInfo* ballInfo = infoOf(ball);
        PhysicsObjInfo* otherInfo = infoOf(other);

        switch (otherInfo->type) {
        case BALL:
        case WALL: break;
        case FLOOR:
            // The ball's contacts leave the list before its fixture is freed, or later entries
            // would point at a destroyed fixture.
            contactListener->removeAllContactsWith(ballFixture);
            destroyBall(ball);
            updateCollisionResult(i - 1);
            return;
        case CATCHER_WALL:
            game.ballAlmostCaught();
            metCatcherWall = true;
            break;
        case CATCHER: {
            // The position is copied before destroyBall, which deletes the info and may delete the
            // sprite with it.
            dslib::basic_sVector<int> at = pixelPoint(0, 0);
            if (ballInfo->sprite) at = ballInfo->sprite->getAbsPosition();
            game.receivePoints(at);
            contactListener->removeAllContactsWith(ballFixture);
            destroyBall(ball);
            game.ballCaught();
            updateCollisionResult(i - 1);
            return;
        }
        case GOLD_PIN: {
            // Without this the same touch would score again in the next frame, since the pin's
            // body stays in the world while its animation plays.
            contactListener->removeAllContactsWith(otherFixture);
            game.receivePoints(otherInfo->sprite ? otherInfo->sprite->getPosition() : pixelPoint(0, 0));
            game.hitKeyPin();
            lightUpPin(other);
            updateCollisionResult(i - 1);
            // The pin just hit is still counted, so one means that no other gold pin is listed.
            if (getNumDestructableTargetPinsRemaining() == 1) game.dropConfetti();
            lastPinCheck();
            return;
        }
        case BLUE_PIN:
            playEffect(engineSound(), BLUE_PIN_SFX);
            contactListener->removeAllContactsWith(otherFixture);
            lightUpPin(other);
            updateCollisionResult(i - 1);
            lastPinCheck();
            return;
        case BUMPER:
            lightUpPin(other);
            playEffect(engineSound(), BUMPER_SFX);
            break;
        }
    }
    // Passes that removed something have already returned, so only the one that reaches the end of
    // the list gets here, once per frame.
    if (!metCatcherWall) game.clearAlmostCaught();
}

void PachinkoPhysicsWorld::lastPinCheck()
{
    // The pin just hit stays listed until its light animation ends, so one
    // left means it was the last.
    if (getNumDestructablePinsRemaining() != 1) return;
    game.adjustStoredBallsBy(-4);
    if (dslib::NewButton* launcher = game.getLauncherButton()) {
        launcher->setEnabled(false);
        // The frame is set on the sprite object and on its inner sprite, as in destroyPin.
        if (dslib::NewSpriteObject* art = launcher->getSprite()) {
            art->setFrame(0);
            if (art->getSprite()) art->getSprite()->setFrame(0);
        }
    }
}

void PachinkoPhysicsWorld::lightUpPin(b2Body* body)
{
    PhysicsObjInfo* info = infoOf(body);
    if (info && info->sprite) info->sprite->playAnim(false, false);
}

// ---- removal -----------------------------------------------------------------

void PachinkoPhysicsWorld::destroyExpiredPins()
{
    // Every pin is looked at once, before any goes, so none is skipped.
    b2Body* expired[MAX_PINS];
    int count = 0;
    for (b2Body* body : pins) {
        PhysicsObjInfo* info = infoOf(body);
        if (!info || !info->isDestructiblePin() || !info->sprite) continue;
        const dslib::BillboardNewSprite* art = info->sprite->getSprite();
        if (!art || !art->getResource()) continue;
        // A pin has expired when it shows its last frame, which is frame 7 of 8. One without
        // loaded art has no last frame to reach and stays.
        const int last = int(art->getResource()->getFrameCount()) - 1;
        if (int(info->sprite->getFrame()) == last && count < MAX_PINS) expired[count++] = body;
    }
    for (int i = 0; i < count; ++i)
        destroyPin(expired[i]);
}

void PachinkoPhysicsWorld::destroyPin(b2Body* body)
{
    PhysicsObjInfo* info = infoOf(body);
    if (info && info->sprite) {
        dslib::NewSpriteObject* sprite = info->sprite;
        // The layout's sprite is kept, only hidden and rewound, so setUpPins can use it again.
        sprite->setVisible(false);
        sprite->stopAnim();
        sprite->setFrame(0);
        if (sprite->getSprite()) sprite->getSprite()->setFrame(0);
    }
    delete info;
    setUserData(body, nullptr);
    auto it = std::find(pins.begin(), pins.end(), body);
    if (it != pins.end()) pins.erase(it);
    world->DestroyBody(body);
    // The pin must be off the list before this count. Since destroyExpiredPins passes in only
    // destructible pins, zero is reached with the last of them, and no expired body is left to
    // destroy after the callback.
    if (getNumDestructablePinsRemaining() == 0) game.pinsAllCleared();
}

void PachinkoPhysicsWorld::destroyBall(b2Body* body)
{
    auto it = std::find(balls.begin(), balls.end(), body);
    // A body that is not a listed ball is ignored, so its info is not touched.
    if (it == balls.end()) return;
    delete infoOf(body);
    setUserData(body, nullptr);
    world->DestroyBody(body);
    balls.erase(it);
}

// Frees the info and the body but leaves the lists alone and tells the owner nothing. Callers must
// clear their own list or pointer afterwards.
void PachinkoPhysicsWorld::destroyBody(b2Body* body)
{
    if (!body) return;
    delete infoOf(body);
    setUserData(body, nullptr);
    world->DestroyBody(body);
}

void PachinkoPhysicsWorld::destroyCatcher()
{
    destroyBody(catcherBase);
    destroyBody(catcherLeft);
    destroyBody(catcherRight);
    catcherBase = catcherLeft = catcherRight = nullptr;
}

void PachinkoPhysicsWorld::destroyAllPins()
{
    // Goes through destroyBody rather than destroyPin, so clearing the board does not report
    // pinsAllCleared.
    for (b2Body* body : pins)
        destroyBody(body);
    pins.clear();
}

// Pins that are lit but not yet removed are included, and lastPinCheck relies on that.
int PachinkoPhysicsWorld::getNumDestructablePinsRemaining() const
{
    return int(std::count_if(pins.begin(), pins.end(), [](const b2Body* body) {
        const PhysicsObjInfo* info = infoOf(body);
        return info && info->isDestructiblePin();
    }));
}

int PachinkoPhysicsWorld::getNumDestructableTargetPinsRemaining() const
{
    return int(std::count_if(pins.begin(), pins.end(), [](const b2Body* body) {
        const PhysicsObjInfo* info = infoOf(body);
        return info && info->type == GOLD_PIN;
    }));
}

} // namespace game
