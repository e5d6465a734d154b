#pragma once
// The view into the side-view world: a centre in world coordinates, the
// world position of the screen's top-left corner derived from it, clamps that
// keep the view inside the world, and tracking modes that follow a world
// object. Values are 20.12 pixels; the screen size comes from the display
// globals as they are at each call.
//
// The level writes the public fields directly (world size, clamps, centre).
// A tracked object that is destroyed is forgotten; tracking without a target
// does nothing.

#include <cstdint>

#include "dslib/core/Box.h"

namespace dslib {

class GameObject;

class Camera2D {
public:
    enum TrackMode : std::int32_t {
        TRACK_CENTRED = 1,
        TRACK_LAG_XY = 2,
        TRACK_LAG_X = 3,
        TRACK_LAG_Y = 4,
        TRACK_FUTURE = 5,
        TRACK_CENTRED_LEAD_X = 6,
        TRACK_LEAD_X_LAG_Y = 7,
    };

    Camera2D();

    // Centre = p + the screen's half size; then updateLocation.
    void setTopLeftPosition(const basic_sVector<int>& p);
    // Applies the clamps and derives the top-left corner.
    void updateLocation();
    // The visible part of the world (clamped at 0 on clamped axes).
    basic_sBox<int> getScreenBox() const;
    // Squared distance in whole pixels between the object and the centre.
    int getDistanceToCamera(const GameObject* object) const;
    void setTrackedTarget(const GameObject* target);
    void setupTarget(const GameObject* target);
    // One tracking step by m_trackMode.
    void update();
    // Whole pixels added to the tracking offset (its fraction drops).
    void offsetX(int n);
    void offsetY(int n);

    void calculateAvgFutureOffset();
    void calculateAvgDestination(const basic_sVector<int>& offset);
    void calculateNewPosition();
    void trackCentered(basic_sVector<int>& offset) const;
    void trackLagX(basic_sVector<int>& offset) const;
    void trackLagY(basic_sVector<int>& offset) const;
    void trackLeadX(basic_sVector<int>& offset) const;
    void trackBoxLagY(basic_sVector<int>&) const {}

    basic_sVector<int> m_position;
    basic_sVector<int> m_topLeft;
    basic_sVector<int> m_destination;
    basic_sVector<int> m_futureOffset;
    basic_sVector<int> m_trackOffset;
    basic_sVector<int> m_drift;
    basic_sVector<int> m_centreBias;
    const GameObject* m_pTarget = nullptr;
    std::int32_t m_trackMode = TRACK_CENTRED;
    std::int32_t m_maxStepY = 1792;      // whole pixels
    std::int32_t m_destinationRaise = 0; // whole pixels
    basic_sVector<int> m_worldSize;
    bool m_clampX = true;
    bool m_clampY = true;
};

} // namespace dslib
