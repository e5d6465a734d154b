#pragma once
// The slide show's script: an object script under which no command takes
// effect (the slide show is built by its owner's calls, not by commands).
// It reads the program-wide variable "wipeSpeed".

#include "dslib/ui/script/ObjectScript.h"

namespace dslib {

class SlideShowScript : public ObjectScript {
public:
    SlideShowScript() = default;
    explicit SlideShowScript(const ScriptProgram* program) : ObjectScript(program) {}
    ~SlideShowScript() override;

    // Does nothing at all; a program given to this script stops with a debug
    // line once it runs past its end.
    void evaluate(const ScriptCommand* command, Object* target) override;

    // The global variable "wipeSpeed" when set, else 4096.
    int getWipeSpeed() const;
};

} // namespace dslib
