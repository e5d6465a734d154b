#pragma once
// The ball machine's pachinko board: a Box2D world holding the screen border,
// the board's fixed wall lines, one pin or bumper per pin object of the peg
// layout, the balls in flight and the three bodies of the catcher cart.
//
// Units: metres, 5 screen pixels to the metre, physics y up. The board is the
// 320 x 240 pixel area whose top-left corner is (ms_kvadraOffsetX,
// ms_kvadraOffsetY) on the screen: (48, 16) on the tablet, (0, 0) otherwise;
// its bottom-left corner is the physics origin. Every world built writes the
// offsets for the running edition.
//
// Contacts: the listener only records which fixtures touch. Every outcome
// (a ball lost or caught, a pin lit or removed, a bumper lit) is worked out
// after the step from that list and reported to the owner, so nothing changes
// the world from inside a Box2D callback.
//
// Box2D 2.4: the world has no bounds; the catcher's bodies are kinematic, so
// that the velocity a catcher move gives them for one step lets the solver
// push the balls they meet, and each step ends with the catcher put back where
// the move placed it.

#include <list>
#include <vector>

#include <box2d/box2d.h>

#include "dslib/core/Vector.h"

namespace dslib {
class NewButton;
class NewSpriteObject;
class Object;
} // namespace dslib

namespace game {

class PegLayout;

// What the board needs of the machine that owns it. Every call comes from
// updatePhysicsWorld, after the Box2D step.
class PachinkoWorldOwner {
public:
    virtual ~PachinkoWorldOwner() = default;
    virtual PegLayout& getPegLayout() = 0;
    // The catcher's (back) sprite: the catcher's bodies start at its position
    // and it follows them. Never null once the world is built.
    virtual dslib::NewSpriteObject* getCatcherSprite() = 0;
    // May be null.
    virtual dslib::NewButton* getLauncherButton() = 0;
    // The "ball against a catcher wall" flag that ballAlmostCaught sets.
    virtual void clearAlmostCaught() = 0;

    virtual void ballAlmostCaught() = 0;
    virtual void receivePoints(dslib::basic_sVector<int> position) = 0;
    virtual void ballCaught() = 0;
    virtual void hitKeyPin() = 0;
    virtual void dropConfetti() = 0;
    virtual void adjustStoredBallsBy(int delta) = 0;
    virtual void pinsAllCleared() = 0;
};

// One touching pair as Box2D reported it.
struct PachinkoContact {
    b2Fixture* fixtureA = nullptr;
    b2Fixture* fixtureB = nullptr;
};

// Records the pairs that touch, in the order they began to.
class PachinkoContactListener : public b2ContactListener {
public:
    ~PachinkoContactListener() override;
    void BeginContact(b2Contact* contact) override;
    void EndContact(b2Contact* contact) override;
    void PreSolve(b2Contact*, const b2Manifold*) override {}
    void PostSolve(b2Contact*, const b2ContactImpulse*) override {}

    // Removes the first entry of that pair in either order; nothing if none.
    void removeContact(PachinkoContact pair);
    // Removes every entry that holds the fixture.
    void removeAllContactsWith(const b2Fixture* fixture);

    std::list<PachinkoContact> contacts;
};

class PachinkoPhysicsWorld {
public:
    enum PhysicsObjType {
        BALL = 0,
        WALL = 1,
        FLOOR = 2,
        CATCHER_WALL = 3,
        CATCHER = 4,
        GOLD_PIN = 5,
        BLUE_PIN = 6,
        BUMPER = 7,
    };

    // What a tracked body is (its user data). Only a ball's info owns its
    // sprite: it goes with the info, through its parent's removal when it
    // hangs in a tree.
    struct PhysicsObjInfo {
        PhysicsObjInfo(PhysicsObjType t, dslib::NewSpriteObject* s) : type(t), sprite(s) {}
        ~PhysicsObjInfo();
        PhysicsObjInfo(const PhysicsObjInfo&) = delete;
        PhysicsObjInfo& operator=(const PhysicsObjInfo&) = delete;
        bool isPin() const { return type == GOLD_PIN || type == BLUE_PIN || type == BUMPER; }
        bool isDestructiblePin() const { return type == GOLD_PIN || type == BLUE_PIN; }

        PhysicsObjType type;
        dslib::NewSpriteObject* sprite;
    };

    // Builds the board with the owner's peg layout and the catcher at the
    // owner's catcher sprite, then takes the catcher off the board.
    explicit PachinkoPhysicsWorld(PachinkoWorldOwner& owner);
    ~PachinkoPhysicsWorld();
    PachinkoPhysicsWorld(const PachinkoPhysicsWorld&) = delete;
    PachinkoPhysicsWorld& operator=(const PachinkoPhysicsWorld&) = delete;

    // One frame: the step, the sprites, the outcomes, the expired pins.
    void updatePhysicsWorld();
    // Launches a ball from the launcher's position and rotation; the world
    // owns the sprite from here (also when it returns null: no ball without
    // a sprite or a launcher, and then the sprite is released at once).
    b2Body* addBall(dslib::Object* launcher, dslib::NewSpriteObject* sprite);
    // Moves the catcher by step x its speed, within the board's bottom.
    void moveCatcher(int step);
    void setCatcherEnabled(bool enabled);
    // Replaces every pin by the layout's pin objects.
    void setUpPins(PegLayout& layout);

    int getNumBallsInPlay() const { return int(balls.size()); }
    int getNumDestructablePinsRemaining() const;
    int getNumDestructableTargetPinsRemaining() const;

    static int convToScreenX(float x);
    static int convToScreenY(float y);
    static float convToPhysicsX(int px);
    static float convToPhysicsY(int py);
    // The ball's velocity (m/s) for a launcher rotation's integer part.
    static b2Vec2 launchVelocity(int rotation);

    static inline int ms_kvadraOffsetX = 0;
    static inline int ms_kvadraOffsetY = 0;

    static constexpr float PIXELS_PER_METRE = 5.0f;
    static constexpr float GRAVITY = -60.0f;
    static constexpr float TIME_STEP = 1.0f / 60.0f;
    static constexpr int VELOCITY_ITERATIONS = 8;
    static constexpr int POSITION_ITERATIONS = 1;
    static constexpr float PIN_RADIUS = 0.8f;
    static constexpr float BUMPER_RADIUS = 1.6f;
    static constexpr float BALL_RADIUS = 1.6f;
    static constexpr float CATCHER_HALF_WIDTH = 5.0f;
    static constexpr float CATCHER_MIN_X = 29.2f;
    static constexpr float CATCHER_MAX_X = 61.0f;
    static constexpr float CATCHER_OFF_BOARD_SHIFT = 25.0f;
    static constexpr int MAX_PINS = 40;

    // Read access for tests and the bench.
    b2World& getWorld() { return *world; }
    const std::vector<b2Body*>& getPins() const { return pins; }
    const std::vector<b2Body*>& getWalls() const { return walls; }
    const std::list<b2Body*>& getBalls() const { return balls; }
    b2Body* getCatcherBase() const { return catcherBase; }
    bool isCatcherEnabled() const { return catcherEnabled; }
    float getCatcherSpeed() const { return catcherSpeed; }
    PachinkoContactListener& getContactListener() { return *contactListener; }
    static PhysicsObjInfo* infoOf(const b2Body* body);

private:
    void addCollisionLine(float x1, float y1, float x2, float y2, PhysicsObjType type);
    void addPin(float x, float y, float radius, PhysicsObjType type, dslib::NewSpriteObject* sprite);
    void addCatcher(float halfWidth, dslib::NewSpriteObject* sprite);
    void placeCatcher(float x);
    void updateSpritePositions();
    void updateCollisionResult(int start);
    void lastPinCheck();
    void lightUpPin(b2Body* body);
    void destroyExpiredPins();
    void destroyPin(b2Body* body);
    void destroyBall(b2Body* body);
    void destroyBody(b2Body* body);
    void destroyCatcher();
    void destroyAllPins();

    PachinkoWorldOwner& game;
    std::vector<b2Body*> walls;
    std::vector<b2Body*> pins;
    std::list<b2Body*> balls;
    b2Body* catcherBase = nullptr;
    b2Body* catcherLeft = nullptr;
    b2Body* catcherRight = nullptr;
    float catcherSpeed = 0.5f;
    bool catcherEnabled = true;
    // Where the last move put the catcher; the step may not carry it away.
    float catcherX = 0.0f;
    b2Vec2 gravity{0.0f, GRAVITY};
    b2World* world = nullptr;
    PachinkoContactListener* contactListener = nullptr;
};

} // namespace game
