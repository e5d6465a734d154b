#pragma once
// The world's global gravity and terminal velocity, and a small per-axis
// speed easer that moves a speed towards a target by a change per update in
// whole pixels (x and y only).

#include "dslib/core/Vector.h"

namespace dslib {

struct MoveParameter {
    basic_sVector<int> speed;
    basic_sVector<int> change;
    basic_sVector<int> final;
};

class Accelerator {
public:
    void setMove(const basic_sVector<int>& speed, const basic_sVector<int>& change, const basic_sVector<int>& final);
    void setMove(const MoveParameter& move);
    // Keeps the current speed as the new starting speed.
    void setMove(const basic_sVector<int>& change, const basic_sVector<int>& final);
    void setSpeed(const basic_sVector<int>& speed) { m_speed = speed; }
    void setChange(const basic_sVector<int>& change) { m_change = change; }
    void setFinal(const basic_sVector<int>& final) { m_final = final; }
    const basic_sVector<int>& getSpeed() const { return m_speed; }
    // One step towards the target; the fractions of speed and change drop.
    void update();
    // Back to the values last given to setMove.
    void reset();

    static void setGravity(const basic_sVector<int>& g) { ms_gravity = g; }
    static basic_sVector<int> getGravity() { return ms_gravity; }
    static void setTerminal(const basic_sVector<int>& t) { ms_terminal = t; }
    static basic_sVector<int> getTerminal() { return ms_terminal; }

    // Pixels per frame per frame, and pixels per frame, in 20.12.
    static basic_sVector<int> ms_gravity;
    static basic_sVector<int> ms_terminal;

    basic_sVector<int> m_speed;
    basic_sVector<int> m_change;
    basic_sVector<int> m_final;
    basic_sVector<int> m_startSpeed;
    basic_sVector<int> m_startChange;
    basic_sVector<int> m_startFinal;
};

} // namespace dslib
