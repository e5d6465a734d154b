/*
 * Blends the registered points into an eye, a target and an up vector for each of two cameras, and
 * does the bookkeeping of points, transitions and filters behind that blend. A registered point is
 * held by m_points, which keeps it alive, and by a camVector entry that points into it, so an
 * entry must not outlive its point. Weights are cleared at the start of an update; transitions
 * then add shares through setPercent to vectors or to other transitions, so a source has to run
 * before its targets. The points and collections built here are registered with the manager in the
 * service table, not explicitly with this object.
 */
#include "dslib/threed/camera/CameraManager.h"

#include "dslib/core/GlobalTable.h"
#include "dslib/render/Camera3D.h"
#include "dslib/render/Screens.h"
#include "dslib/threed/Model3D.h"

#include <algorithm>
#include <array>

namespace dslib {

using Fx = X<int, 12u>;

namespace {

// The fallbacks update uses for a role when no entry gives that camera any weight, for example
// when only positions and targets are registered and no up vector is.
const basic_uVector<int> DEFAULT_POSITION;
const basic_uVector<int> DEFAULT_TARGET = basic_uVector<int>::fromRaw(fx::ONE, fx::ONE, fx::ONE);
const basic_uVector<int> DEFAULT_UP = basic_uVector<int>::fromRaw(0, fx::ONE, 0);

// The test is one-sided: an entry marked BOTH matches either camera, while the camera asked about
// is TOP or BOTTOM.
bool countsFor(CameraType::Camera entry, CameraType::Camera camera)
{
    return entry == CameraType::BOTH || entry == camera;
}

} // namespace

// Null while the service table or its manager does not exist, so callers test the result; the
// create templates then hand back an expired handle.
CameraManager* cameraManagerService()
{
    return theDSLib ? theDSLib->cameraManager : nullptr;
}

// Releases only the manager's own references; an object that some other shared pointer still holds
// lives on.
CameraManager::~CameraManager()
{
    m_filters.clear();
    m_transitions.clear();
    m_points.clear();
}

std::uint32_t CameraManager::nextId()
{
    // Wraps past zero, which means "none".
    if (++m_lastId == 0) ++m_lastId;
    return m_lastId;
}

// The list chosen here decides which part of the camera a vector feeds. Null marks a type with no
// role, and registerCamPoint refuses such a point.
std::list<camVector>* CameraManager::listFor(CameraPointType::Type type)
{
    switch (type) {
    case CameraPointType::POSITION: return &m_positions;
    case CameraPointType::TARGET: return &m_targets;
    case CameraPointType::UP: return &m_ups;
    }
    return nullptr;
}

// Searches the three lists by address, so one vector cannot serve two roles. Null means another
// list already holds it; if this list holds it, the call succeeds without a second entry, which
// would have doubled its weight.
const basic_uVector<int>* CameraManager::addVector(const basic_uVector<int>* vector, const CameraType::Camera* camera,
                                                   std::list<camVector>& list, std::uint32_t id)
{
    for (std::list<camVector>* each : {&m_positions, &m_targets, &m_ups})
        for (const camVector& entry : *each)
            if (entry.vector == vector) return each == &list ? vector : nullptr;
    // A new entry starts with percentSet 0, which the blend reads as full weight, so a point that
    // no transition touches still counts.
    list.push_back(camVector{vector, camera, id, Fx::fromRaw(fx::ONE), 0});
    return vector;
}

// The entry stores the addresses of the point's own vector and camera, so later changes to either
// show up in the next blend without registering again. Refusing a duplicate leaves the id it
// already has untouched.
std::uint32_t CameraManager::registerCamPoint(boost::shared_ptr<BaseCameraPoint> point)
{
    if (!point || std::find(m_points.begin(), m_points.end(), point) != m_points.end()) return 0;
    std::list<camVector>* list = listFor(point->getType());
    if (!list) {
        point->setVectorId(0);
        return 0;
    }
    const std::uint32_t id = nextId();
    if (!addVector(&point->getVector(), &point->getCamera(), *list, id)) {
        point->setVectorId(0);
        return 0;
    }
    m_points.push_back(point);
    point->setVectorId(id);
    return id;
}

// A transition gets its id here, so its id can be used as a target only after registration. The
// changed flag makes the next update sort the new transition into place before any of them runs.
void CameraManager::registerCamTransition(boost::shared_ptr<BaseCameraTransition> transition)
{
    if (!transition || std::find(m_transitions.begin(), m_transitions.end(), transition) != m_transitions.end()) return;
    if (m_transitions.capacity() < TRANSITION_RESERVE) m_transitions.reserve(TRANSITION_RESERVE);
    m_transitions.push_back(transition);
    transition->id = nextId();
    transition->percentSet = 0;
    m_transitionsChanged = 1;
}

// Null and duplicate filters are ignored. The order of registration is the order of application,
// and each filter works on what the one before it left.
void CameraManager::registerCamFilter(boost::shared_ptr<BaseCameraFilter> filter)
{
    if (filter && std::find(m_filters.begin(), m_filters.end(), filter) == m_filters.end()) m_filters.push_back(filter);
}

// Adds three points and removes none: earlier points for the same camera stay in the blend and are
// averaged with these. No ids are returned, so later removal has to go by type or through reset.
void CameraManager::setCameraUnchanging(const basic_sVector<int>& position, const basic_sVector<int>& target,
                                        const basic_sVector<int>& up, CameraType::Camera camera)
{
    pointAt(position, CameraPointType::POSITION, camera);
    pointAt(target, CameraPointType::TARGET, camera);
    pointAt(up, CameraPointType::UP, camera);
}

std::uint32_t CameraManager::pointAt(const basic_sVector<int>& vector, CameraPointType::Type type,
                                     CameraType::Camera camera)
{
    // The shared pointer inside createPoint is gone by now, so lock succeeds only if the manager
    // took the point. A failure becomes id 0, which the weight lookups treat as no target.
    boost::shared_ptr<UnchangingCameraPoint> point =
        createPoint<UnchangingCameraPoint>(basic_uVector<int>(vector), type, camera).lock();
    return point ? point->getVectorId() : 0;
}

std::uint32_t CameraManager::collectionOf(std::list<std::uint32_t> ids)
{
    boost::shared_ptr<CollectionTransition> collection = createTransition<CollectionTransition>(std::move(ids)).lock();
    return collection ? collection->id : 0;
}

std::uint32_t CameraManager::makeCameraCollection(const basic_sVector<int>& a, const basic_sVector<int>& b,
                                                  const basic_sVector<int>& c, const basic_sVector<int>& d)
{
    // A braced list is evaluated from left to right, so the points are registered, and receive
    // their ids, in the order written.
    return collectionOf({pointAt(a, CameraPointType::POSITION, CameraType::BOTTOM),
                         pointAt(b, CameraPointType::TARGET, CameraType::BOTTOM),
                         pointAt(c, CameraPointType::POSITION, CameraType::TOP),
                         pointAt(d, CameraPointType::TARGET, CameraType::TOP)});
}

std::uint32_t CameraManager::makeCameraCollection(const basic_sVector<int>& a, const basic_sVector<int>& b,
                                                  const basic_sVector<int>& c, const basic_sVector<int>& d,
                                                  const basic_sVector<int>& e, const basic_sVector<int>& f)
{
    return collectionOf(
        {pointAt(a, CameraPointType::POSITION, CameraType::BOTTOM),
         pointAt(b, CameraPointType::TARGET, CameraType::BOTTOM), pointAt(c, CameraPointType::UP, CameraType::BOTTOM),
         pointAt(d, CameraPointType::POSITION, CameraType::TOP), pointAt(e, CameraPointType::TARGET, CameraType::TOP),
         pointAt(f, CameraPointType::UP, CameraType::TOP)});
}

std::uint32_t CameraManager::makeCameraCollection(const basic_sVector<int>& a, const basic_sVector<int>& b,
                                                  const basic_sVector<int>& c, CameraType::Camera camera)
{
    return collectionOf({pointAt(a, CameraPointType::POSITION, camera), pointAt(b, CameraPointType::TARGET, camera),
                         pointAt(c, CameraPointType::UP, camera)});
}

std::uint32_t CameraManager::makeCameraCollection(const basic_sVector<int>& a, const basic_sVector<int>& b,
                                                  CameraType::Camera camera)
{
    return collectionOf({pointAt(a, CameraPointType::POSITION, camera), pointAt(b, CameraPointType::TARGET, camera)});
}

std::uint32_t CameraManager::makeCameraCollection(const Model3D* model, int a, int b, int c, int d, int e, int f)
{
    // Without a model an empty collection is still registered, and its id returned.
    if (!model) return collectionOf({});
    const std::array<int, 3> bottom = {a, b, c};
    const std::array<int, 3> top = {d, e, f};
    const CameraPointType::Type roles[3] = {CameraPointType::POSITION, CameraPointType::TARGET, CameraPointType::UP};
    auto valid = [model](int bone) { return bone >= 0 && model->isBoneDataValid(static_cast<std::uint32_t>(bone)); };
    auto at = [model](int bone) {
        return basic_sVector<int>(model->getBoneLocation(static_cast<std::uint32_t>(bone)));
    };
    std::list<std::uint32_t> ids;
    bool shared[3] = {false, false, false};
    for (int role = 0; role < 3; ++role) {
        // A negative or invalid bone is skipped for its role alone. The shared flag then stays
        // false, so the second loop still considers the top bone.
        if (!valid(bottom[role])) continue;
        // The same bone for both cameras gives one point marked BOTH instead of two. With a = 3
        // and d = 3 a single position is made; with a = 3 and d = 5 there is one for the bottom
        // and one for the top.
        shared[role] = bottom[role] == top[role];
        ids.push_back(pointAt(at(bottom[role]), roles[role], shared[role] ? CameraType::BOTH : CameraType::BOTTOM));
    }
    for (int role = 0; role < 3; ++role)
        if (!shared[role] && valid(top[role])) ids.push_back(pointAt(at(top[role]), roles[role], CameraType::TOP));
    return collectionOf(std::move(ids));
}

std::uint32_t CameraManager::makeCameraCollection(const Model3D* model, int a, int b, int c, int d)
{
    // The last two bones are the top camera's position and target. Passing -1 for the up bones
    // adds no up points, so up comes from other registered points or from the default.
    return makeCameraCollection(model, a, b, -1, c, d, -1);
}

std::uint32_t CameraManager::makeCameraCollection(const Model3D* model, int a, int b, int c, CameraType::Camera camera)
{
    switch (camera) {
    case CameraType::TOP: return makeCameraCollection(model, -1, -1, -1, a, b, c);
    case CameraType::BOTTOM: return makeCameraCollection(model, a, b, c, -1, -1, -1);
    // Giving the same bones to both sides makes the shared test succeed for each valid bone, so
    // one set of points drives both cameras.
    case CameraType::BOTH: return makeCameraCollection(model, a, b, c, a, b, c);
    }
    return 0;
}

std::uint32_t CameraManager::makeCameraCollection(const Model3D* model, int a, int b, CameraType::Camera camera)
{
    return makeCameraCollection(model, a, b, -1, camera);
}

boost::weak_ptr<BaseCameraPoint> CameraManager::getPoint(std::uint32_t id) const
{
    for (const auto& point : m_points)
        if (point->getVectorId() == id) return point;
    return {};
}

// Id 0 is what the make functions return on failure, so it must never match a transition.
BaseCameraTransition* CameraManager::transitionById(std::uint32_t id) const
{
    if (id == 0) return nullptr;
    for (const auto& transition : m_transitions)
        if (transition->id == id) return transition.get();
    return nullptr;
}

boost::weak_ptr<BaseCameraTransition> CameraManager::getTransition(std::uint32_t id) const
{
    for (const auto& transition : m_transitions)
        if (id != 0 && transition->id == id) return transition;
    return {};
}

// The pointer leads into a std::list node, so it stays valid while other entries come and go,
// until this entry itself is removed.
camVector* CameraManager::findVector(std::uint32_t id)
{
    if (id == 0) return nullptr;
    for (std::list<camVector>* list : {&m_positions, &m_targets, &m_ups})
        for (camVector& entry : *list)
            if (entry.id == id) return &entry;
    return nullptr;
}

// Adds a share of the source's own weight to the target, which may be a vector or another
// transition. A source at 0.5 (2048) giving 0.5 adds 1024, or 0.25. Shares from several sources
// add up, so the weights must have been cleared first and the source's own weight must be
// complete. An unknown source or target changes nothing.
void CameraManager::setPercent(std::uint32_t target, Fx percent, std::uint32_t source)
{
    const BaseCameraTransition* from = transitionById(source);
    if (!from) return;
    // A transition that nobody weights is a root of the graph and hands out shares of 1.0. One
    // whose weight was explicitly set to zero hands out zero, which is why the flag is tested and
    // not the value.
    const std::int64_t w = from->percentSet ? from->percent.raw() : fx::ONE;
    const std::int32_t share = fx::mul(w, percent.raw());
    // The addition is done unsigned so that an overflow wraps; signed overflow would be undefined.
    auto add = [share](Fx& value, std::uint8_t& set) {
        value = Fx::fromRaw(
            static_cast<std::int32_t>(static_cast<std::uint32_t>(value.raw()) + static_cast<std::uint32_t>(share)));
        set = 1;
    };
    if (camVector* entry = findVector(target)) {
        add(entry->percent, entry->percentSet);
        return;
    }
    if (BaseCameraTransition* other = transitionById(target)) add(other->percent, other->percentSet);
}

// ---- removal ----

bool CameraManager::removeVector(std::uint32_t id, std::list<camVector>& list, bool)
{
    for (auto it = list.begin(); it != list.end(); ++it) {
        if (it->id == id) {
            list.erase(it);
            return true;
        }
    }
    return false;
}

bool CameraManager::remove(std::uint32_t id)
{
    // Vector ids come from one counter, so the search can stop at the first list that holds the
    // id.
    return removeVector(id, m_positions, false) || removeVector(id, m_targets, false) || removeVector(id, m_ups, false);
}

void CameraManager::removePoint(const boost::shared_ptr<BaseCameraPoint>& point)
{
    if (m_pointsBusy || !point) return;
    // The id is read before the point leaves m_points, because the manager's reference may be the
    // last one.
    const std::uint32_t id = point->getVectorId();
    m_points.remove(point);
    remove(id);
}

bool CameraManager::removePoint(std::uint32_t id)
{
    for (const auto& point : m_points) {
        if (point->getVectorId() == id) {
            // The copy keeps the point alive and gives removePoint a reference that does not lie
            // inside the list node it is about to erase.
            boost::shared_ptr<BaseCameraPoint> keep = point;
            removePoint(keep);
            // True says the id was found. While update is walking the points the removal itself is
            // ignored, yet the answer is still true.
            return true;
        }
    }
    return false;
}

void CameraManager::removePointsOfType(CameraPointType::Type type)
{
    // While the points are being walked removal is ignored, so the loop would never end.
    if (m_pointsBusy) return;
    for (;;) {
        // The search restarts after each removal, since the erased element's iterator is no longer
        // valid.
        auto it = std::find_if(m_points.begin(), m_points.end(),
                               [type](const auto& point) { return point->getType() == type; });
        if (it == m_points.end()) return;
        boost::shared_ptr<BaseCameraPoint> keep = *it;
        removePoint(keep);
    }
}

void CameraManager::removeTransition(BaseCameraTransition* transition)
{
    if (m_transitionsBusy) return;
    auto it = std::find_if(m_transitions.begin(), m_transitions.end(),
                           [transition](const auto& held) { return held.get() == transition; });
    // Erasing keeps the others in relative order, so no new sort is needed. Vectors that only this
    // transition weighted return to full weight at the next update if they stay registered.
    if (it != m_transitions.end()) m_transitions.erase(it);
}

void CameraManager::removeTransition(const boost::shared_ptr<BaseCameraTransition>& transition)
{
    removeTransition(transition.get());
}

bool CameraManager::removeTransition(std::uint32_t id)
{
    BaseCameraTransition* found = transitionById(id);
    if (!found) return false;
    removeTransition(found);
    return true;
}

void CameraManager::removeFilter(BaseCameraFilter* filter)
{
    if (m_filtersBusy) return;
    m_filters.remove_if([filter](const auto& held) { return held.get() == filter; });
}

void CameraManager::removeFilter(const boost::shared_ptr<BaseCameraFilter>& filter)
{
    removeFilter(filter.get());
}

void CameraManager::reset()
{
    // Entries go before the points they refer to. The busy flags are not consulted, so this must
    // not be called from inside update, where it would invalidate the running iterators.
    for (const auto& point : m_points)
        remove(point->getVectorId());
    m_points.clear();
    // Swapping with an empty temporary also frees the storage, which clear would keep; the next
    // registration reserves it again.
    std::vector<boost::shared_ptr<BaseCameraTransition>>().swap(m_transitions);
    m_filters.clear();
}

void CameraManager::clearAll()
{
    // Only the blend entries go. The points stay in m_points and are still updated, but contribute
    // nothing, and registering them again is refused until they have been removed.
    m_positions.clear();
    m_targets.clear();
    m_ups.clear();
}

// ---- the rig update ----

void CameraManager::propogateTransitionPriority(std::size_t index)
{
    // Counts one more path reaching this transition and passes the visit on to its targets. Where
    // A targets B and B targets C, starting once from each gives A 1, B 2 and C 3.
    BaseCameraTransition& transition = *m_transitions[index];
    ++transition.priority;
    // Ends the recursion when transitions target each other in a circle: each one passes visits on
    // at most PRIORITY_LIMIT times.
    if (transition.priority > PRIORITY_LIMIT) return;
    for (std::uint32_t target : transition.getTargets())
        for (std::size_t i = 0; i < m_transitions.size(); ++i)
            if (target != 0 && m_transitions[i]->id == target) propogateTransitionPriority(i);
}

void CameraManager::cleanupTransitionGraph()
{
    m_transitionsChanged = 0;
    for (const auto& transition : m_transitions)
        transition->priority = 0;
    for (std::size_t i = 0; i < m_transitions.size(); ++i)
        propogateTransitionPriority(i);
    // The highest count goes to the front, so the chain above is stored as C, B, A and the
    // backward walk in update runs A first. Equal counts keep their present order.
    std::stable_sort(m_transitions.begin(), m_transitions.end(),
                     [](const auto& a, const auto& b) { return a->priority > b->priority; });
}

void CameraManager::clearPercents()
{
    for (std::list<camVector>* list : {&m_positions, &m_targets, &m_ups})
        for (camVector& entry : *list) {
            // The cleared flag matters more than the zero: unset means full weight to the blend,
            // while a zero written by a transition means no weight.
            entry.percent = Fx();
            entry.percentSet = 0;
        }
    for (const auto& transition : m_transitions) {
        transition->percent = Fx();
        transition->percentSet = 0;
    }
}

bool CameraManager::accumulateFromList(const std::list<camVector>& list, CameraType::Camera camera,
                                       basic_uVector<int>& result, bool)
{
    std::int64_t sum[3] = {0, 0, 0};
    std::int64_t totalWeight = 0;
    for (const camVector& entry : list) {
        if (!countsFor(*entry.camera, camera)) continue;
        const std::int64_t w = entry.percentSet ? entry.percent.raw() : fx::ONE;
        const std::int32_t c[3] = {entry.vector->x.raw(), entry.vector->y.raw(), entry.vector->z.raw()};
        // Each partial sum is cut back to 32 bits, so the weighted coordinates have to add up to a
        // value within about 524288.0 either way.
        for (int i = 0; i < 3; ++i)
            sum[i] = static_cast<std::int32_t>(sum[i] + fx::mulRounded64(c[i], w));
        // The divisor adds magnitudes while the sums keep the sign. Coordinates 4.0 at weight 1.0
        // and 2.0 at weight -1.0 give (4 - 2) / 2 = 1.0.
        totalWeight += w < 0 ? -w : w;
    }
    // Zero total weight also covers weights that cancel in 32 bits on the device.
    const std::int32_t total = static_cast<std::int32_t>(totalWeight);
    // The result is left as it was, so the caller has to fill in a default or last update's vector
    // would remain.
    if (total == 0) return false;
    // The reciprocal of the total as 20.12: a total of 8192 (2.0) gives 2048 (0.5), so 2.0 and 4.0
    // at full weight average to 3.0. It is truncated: three full weights give 1365, slightly under
    // a third.
    const std::int64_t inv = ((std::int64_t(fx::ONE) << 32) / total) >> 20;
    auto scaled = [inv](std::int64_t c) { return Fx::fromRaw(fx::mulRounded(c, inv)); };
    result = basic_uVector<int>(scaled(sum[0]), scaled(sum[1]), scaled(sum[2]));
    return true;
}

void CameraManager::accumulateBothFromList(const std::list<camVector>& list, basic_uVector<int>& top,
                                           basic_uVector<int>& bottom, bool& topEmpty, bool& bottomEmpty, bool flag)
{
    topEmpty = !accumulateFromList(list, CameraType::TOP, top, flag);
    bottomEmpty = !accumulateFromList(list, CameraType::BOTTOM, bottom, flag);
}

void CameraManager::vectorNormalizeSafety(basic_uVector<int>& v)
{
    // A raw component squared can reach 2^62, and three of those exceed a signed 64-bit sum, hence
    // the 128 bits.
    auto squares = [&v]() {
        unsigned __int128 sum = 0;
        for (std::int64_t c : {std::int64_t(v.x.raw()), std::int64_t(v.y.raw()), std::int64_t(v.z.raw())})
            sum += static_cast<unsigned __int128>(c * c);
        return sum;
    };
    auto halve = [](Fx c) { return Fx::fromRaw(fx::mulRounded(c.raw(), fx::HALF)); };
    // Halves the whole vector until its raw length is below 2^28, which is 65536.0. Direction
    // survives apart from rounding, but distance does not: (100000.0, 0, 0) becomes (50000.0, 0,
    // 0).
    while (squares() >= (static_cast<unsigned __int128>(1) << 56))
        v = basic_uVector<int>(halve(v.x), halve(v.y), halve(v.z));
}

void CameraManager::vectorSafety(basic_uVector<int>& position, basic_uVector<int>& target, basic_uVector<int>& up)
{
    vectorNormalizeSafety(position);
    vectorNormalizeSafety(target);
    vectorNormalizeSafety(up);
    // Equal points would leave no viewing direction. The test follows the halving because halving
    // can create the case: an eye at x = 100000.0 drops to 50000.0 and may land on a target there,
    // which then moves to 50001.0. The bounded length also keeps this addition from overflowing.
    if (target == position) target.x = Fx::fromRaw(position.x.raw() + fx::ONE);
    // Has to precede the scaling to unit length, which leaves a zero vector at zero.
    if (up == basic_uVector<int>()) up = DEFAULT_UP;
    camera_math::toUnitLength(up);
}

void CameraManager::update()
{
    // Sorting comes before the transitions run, and the clearing before any share is added, since
    // setPercent only ever adds.
    if (m_transitionsChanged) cleanupTransitionGraph();
    clearPercents();

    m_pointsBusy = 1;
    for (auto it = m_points.begin(); it != m_points.end();) {
        if ((*it)->update()) {
            ++it;
            continue;
        }
        // The entry is dropped first, while the point it refers to certainly still exists.
        remove((*it)->getVectorId());
        it = m_points.erase(it);
    }
    m_pointsBusy = 0;

    // From the back: every transition runs before the ones it targets.
    m_transitionsBusy = 1;
    for (std::size_t i = m_transitions.size(); i-- > 0;) {
        // Erasing at i shifts only elements already visited, so the downward index stays right.
        // Shares the transition handed out before it ended still count in this blend.
        if (!m_transitions[i]->update()) m_transitions.erase(m_transitions.begin() + static_cast<std::ptrdiff_t>(i));
    }
    m_transitionsBusy = 0;

    struct Role {
        const std::list<camVector>* list;
        basic_uVector<int> Result::*field;
        const basic_uVector<int>* fallback;
    };
    const Role roles[3] = {{&m_positions, &Result::position, &DEFAULT_POSITION},
                           {&m_targets, &Result::target, &DEFAULT_TARGET},
                           {&m_ups, &Result::up, &DEFAULT_UP}};
    for (const Role& role : roles) {
        bool topEmpty = true, bottomEmpty = true;
        accumulateBothFromList(*role.list, m_result[0].*role.field, m_result[1].*role.field, topEmpty, bottomEmpty,
                               false);
        if (topEmpty) m_result[0].*role.field = *role.fallback;
        if (bottomEmpty) m_result[1].*role.field = *role.fallback;
    }
    // Gives the filters bounded vectors, an eye apart from its target and an up vector scaled to
    // unit length.
    for (Result& r : m_result)
        vectorSafety(r.position, r.target, r.up);

    m_filtersBusy = 1;
    for (auto it = m_filters.begin(); it != m_filters.end();) {
        BaseCameraFilter& filter = **it;
        bool keep = false;
        const CameraType::Camera camera = filter.getCamera();
        // Both calls are made for a BOTH filter, whatever the first returns, and it stays
        // registered if either call returns true.
        if (camera == CameraType::TOP || camera == CameraType::BOTH)
            keep |= filter.applyFilter(m_result[0].position, m_result[0].target, m_result[0].up);
        if (camera == CameraType::BOTTOM || camera == CameraType::BOTH)
            keep |= filter.applyFilter(m_result[1].position, m_result[1].target, m_result[1].up);
        it = keep ? std::next(it) : m_filters.erase(it);
    }
    m_filtersBusy = 0;

    // A filter may have moved the eye onto the target or changed the length of up, so the
    // guarantees are restored before the cameras read the vectors.
    for (Result& r : m_result)
        vectorSafety(r.position, r.target, r.up);

    Screens* screens = theDSLib ? theDSLib->screens : nullptr;
    // The results are already stored by now, so getResult works without screens or with
    // positioning switched off.
    if (!screens) return;
    if (m_positionTop)
        if (Camera3D* camera = screens->getCamera(1))
            camera->positionCamera(m_result[0].position, m_result[0].target, m_result[0].up);
    if (m_positionBottom)
        if (Camera3D* camera = screens->getCamera(2))
            camera->positionCamera(m_result[1].position, m_result[1].target, m_result[1].up);
}

} // namespace dslib
