#pragma once
// Holder of the scripted letter-progress cutscenes, kept by the service table
// from start-up to shut-down.

namespace game {

class CVCutscenes {
public:
    CVCutscenes() = default;
    CVCutscenes(const CVCutscenes&) = delete;
    CVCutscenes& operator=(const CVCutscenes&) = delete;
    virtual ~CVCutscenes() = default;
};

} // namespace game
