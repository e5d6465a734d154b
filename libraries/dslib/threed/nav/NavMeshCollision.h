#pragma once
// Moving things on a navigation mesh as circles in the XZ plane. The mesh
// owns the circles and tells their owners what it finds; it moves nothing.

#include "dslib/core/FixedPoint.h"
#include "dslib/core/Vector.h"

namespace dslib {

class NavMeshCollidable {
public:
    virtual ~NavMeshCollidable() = default;
    // A contact: unit normal, amount (a negative amount: a wall nearer than
    // the radius), the other party's type (0: a wall).
    virtual void onCollision(const basic_uVector<int>& normal, X<int, 12u> amount, int type) = 0;
    // A unit direction to steer around a circle ahead.
    virtual void onAvoidance(const basic_uVector<int>& direction) = 0;
    virtual int getCollisionType() = 0;
};

class NavMeshCollisionCircle {
public:
    NavMeshCollisionCircle(NavMeshCollidable* owner, const basic_uVector<int>& position, X<int, 12u> radius,
                           const int& velocity)
        : owner(owner), position(position), velocity(velocity), radius(radius)
    {}

    void setRadius(X<int, 12u> r) { radius = r; }
    void setPosition(const basic_uVector<int>& p) { position = p; }
    void setVelocity(const int& v) { velocity = v; }
    void setDirection(const basic_uVector<int>& d) { direction = d; }
    // Heading in 65536ths of a turn, in the XZ plane the collision passes
    // read: 0 along +z, a quarter turn along +x (as jump headings).
    void setDirection(unsigned short angle);

    NavMeshCollidable* owner;
    basic_uVector<int> position;
    int velocity;                 // distance per step along the direction, 20.12
    basic_uVector<int> direction; // normally a unit vector
    X<int, 12u> radius;
};

} // namespace dslib
