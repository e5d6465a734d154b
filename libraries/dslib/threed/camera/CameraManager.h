#pragma once

// The 3D camera rig. It owns the registered camera points, transitions and
// filters (through shared pointers; callers keep weak handles). Each update
// it lets the points refresh their vectors and the transitions share out
// weights, blends the weighted vectors of each role into an eye position, a
// target and an up vector for each of the two 3D cameras, makes them safe,
// runs the filters, makes them safe again and positions the screens' 3D
// cameras 1 ("camera3dtop") and 2 ("camera3dbottom").
//
// Ids are counters shared by vectors and transitions: non-zero, unique and
// stable while registered. Removal asked for while update walks the matching
// container is ignored; nothing may be registered from inside update.

#include "dslib/core/FixedPoint.h"
#include "dslib/core/Vector.h"
#include "dslib/threed/camera/CameraFilter.h"
#include "dslib/threed/camera/CameraPoint.h"
#include "dslib/threed/camera/CameraTransition.h"

#include <boost/make_shared.hpp>
#include <boost/shared_ptr.hpp>
#include <boost/weak_ptr.hpp>

#include <cstdint>
#include <list>
#include <vector>

namespace dslib {

class Model3D;

// One weighted vector of the blend, pointing into a registered point.
struct camVector {
    const basic_uVector<int>* vector;
    const CameraType::Camera* camera;
    std::uint32_t id;
    X<int, 12u> percent;
    std::uint8_t percentSet;
};

class CameraManager {
public:
    using Fx = X<int, 12u>;
    static constexpr std::uint32_t PRIORITY_LIMIT = 20;
    static constexpr std::size_t TRANSITION_RESERVE = 32;

    CameraManager() = default;
    ~CameraManager();
    CameraManager(const CameraManager&) = delete;
    CameraManager& operator=(const CameraManager&) = delete;

    // The point's vector id, or 0 when refused (already registered, or a type
    // other than position, target or up).
    std::uint32_t registerCamPoint(boost::shared_ptr<BaseCameraPoint> point);
    void registerCamTransition(boost::shared_ptr<BaseCameraTransition> transition);
    void registerCamFilter(boost::shared_ptr<BaseCameraFilter> filter);

    // Made and registered with the manager in the service table; a refused
    // point is gone at once, so its handle is already expired.
    template <typename T, typename... Args>
    static boost::weak_ptr<T> createPoint(Args&&... args);
    template <typename T, typename... Args>
    static boost::weak_ptr<T> createTransition(Args&&... args);

    void setCameraUnchanging(const basic_sVector<int>& position, const basic_sVector<int>& target,
                             const basic_sVector<int>& up, CameraType::Camera camera);

    // Collections of unchanging points held at full weight; each returns the
    // collection transition's id.
    std::uint32_t makeCameraCollection(const basic_sVector<int>& bottomPosition, const basic_sVector<int>& bottomTarget,
                                       const basic_sVector<int>& topPosition, const basic_sVector<int>& topTarget);
    std::uint32_t makeCameraCollection(const basic_sVector<int>& bottomPosition, const basic_sVector<int>& bottomTarget,
                                       const basic_sVector<int>& bottomUp, const basic_sVector<int>& topPosition,
                                       const basic_sVector<int>& topTarget, const basic_sVector<int>& topUp);
    std::uint32_t makeCameraCollection(const basic_sVector<int>& position, const basic_sVector<int>& target,
                                       const basic_sVector<int>& up, CameraType::Camera camera);
    std::uint32_t makeCameraCollection(const basic_sVector<int>& position, const basic_sVector<int>& target,
                                       CameraType::Camera camera);
    // From bones: bottom camera a, b, c and top camera d, e, f (position,
    // target, up; -1 for none). Points stay where the bones are now.
    std::uint32_t makeCameraCollection(const Model3D* model, int a, int b, int c, int d, int e, int f);
    std::uint32_t makeCameraCollection(const Model3D* model, int a, int b, int c, int d);
    std::uint32_t makeCameraCollection(const Model3D* model, int a, int b, int c, CameraType::Camera camera);
    std::uint32_t makeCameraCollection(const Model3D* model, int a, int b, CameraType::Camera camera);

    boost::weak_ptr<BaseCameraPoint> getPoint(std::uint32_t id) const;
    boost::weak_ptr<BaseCameraTransition> getTransition(std::uint32_t id) const;
    bool hasPoint() const { return !m_points.empty(); }
    bool hasTransition() const { return !m_transitions.empty(); }
    bool hasFilter() const { return !m_filters.empty(); }
    void setPercent(std::uint32_t target, Fx percent, std::uint32_t source);
    camVector* findVector(std::uint32_t id);
    void markTransitionsChanged() { m_transitionsChanged = 1; }

    void removePoint(const boost::shared_ptr<BaseCameraPoint>& point);
    bool removePoint(std::uint32_t id);
    void removePointsOfType(CameraPointType::Type type);
    void removeTransition(const boost::shared_ptr<BaseCameraTransition>& transition);
    void removeTransition(BaseCameraTransition* transition);
    bool removeTransition(std::uint32_t id);
    void removeFilter(const boost::shared_ptr<BaseCameraFilter>& filter);
    void removeFilter(BaseCameraFilter* filter);
    bool remove(std::uint32_t id);
    void reset();
    void clearAll();

    void update();

    // The blended, safe and filtered vectors of the last update; camera 0 top, 1 bottom.
    struct Result {
        basic_uVector<int> position;
        basic_uVector<int> target;
        basic_uVector<int> up;
    };
    const Result& getResult(int camera) const { return m_result[camera == 1 ? 1 : 0]; }
    void setPositionCameras(bool top, bool bottom)
    {
        m_positionTop = top ? 1 : 0;
        m_positionBottom = bottom ? 1 : 0;
    }
    const std::vector<boost::shared_ptr<BaseCameraTransition>>& getTransitions() const { return m_transitions; }

    static void vectorSafety(basic_uVector<int>& position, basic_uVector<int>& target, basic_uVector<int>& up);
    static void vectorNormalizeSafety(basic_uVector<int>& vector);

private:
    const basic_uVector<int>* addVector(const basic_uVector<int>* vector, const CameraType::Camera* camera,
                                        std::list<camVector>& list, std::uint32_t id);
    bool removeVector(std::uint32_t id, std::list<camVector>& list, bool flag);
    std::list<camVector>* listFor(CameraPointType::Type type);
    BaseCameraTransition* transitionById(std::uint32_t id) const;
    void cleanupTransitionGraph();
    void propogateTransitionPriority(std::size_t index);
    void clearPercents();
    // Weighted mean of the entries that count for the camera; false when they carry no weight.
    static bool accumulateFromList(const std::list<camVector>& list, CameraType::Camera camera,
                                   basic_uVector<int>& result, bool flag);
    static void accumulateBothFromList(const std::list<camVector>& list, basic_uVector<int>& top,
                                       basic_uVector<int>& bottom, bool& topEmpty, bool& bottomEmpty, bool flag);
    std::uint32_t pointAt(const basic_sVector<int>& vector, CameraPointType::Type type, CameraType::Camera camera);
    std::uint32_t collectionOf(std::list<std::uint32_t> ids);
    std::uint32_t nextId();

    std::list<camVector> m_positions;
    std::list<camVector> m_targets;
    std::list<camVector> m_ups;
    std::list<boost::shared_ptr<BaseCameraPoint>> m_points;
    std::vector<boost::shared_ptr<BaseCameraTransition>> m_transitions;
    std::list<boost::shared_ptr<BaseCameraFilter>> m_filters;
    std::uint8_t m_pointsBusy = 0;
    std::uint8_t m_transitionsBusy = 0;
    std::uint8_t m_filtersBusy = 0;
    std::uint8_t m_positionTop = 1;
    std::uint8_t m_positionBottom = 1;
    std::uint8_t m_transitionsChanged = 0;
    std::uint32_t m_lastId = 0;
    Result m_result[2];
};

CameraManager* cameraManagerService();

template <typename T, typename... Args>
boost::weak_ptr<T> CameraManager::createPoint(Args&&... args)
{
    boost::shared_ptr<T> point = boost::make_shared<T>(std::forward<Args>(args)...);
    if (CameraManager* manager = cameraManagerService()) manager->registerCamPoint(point);
    boost::weak_ptr<T> handle = point;
    return handle;
}

template <typename T, typename... Args>
boost::weak_ptr<T> CameraManager::createTransition(Args&&... args)
{
    boost::shared_ptr<T> transition = boost::make_shared<T>(std::forward<Args>(args)...);
    if (CameraManager* manager = cameraManagerService()) manager->registerCamTransition(transition);
    boost::weak_ptr<T> handle = transition;
    return handle;
}

} // namespace dslib
