#pragma once
// Counts the GL calls that the engine makes. The test program defines the GL
// entry points below itself, so the engine's calls land here first; each is
// counted and passed on to the driver.

#include <GLES/gl.h>

#include <map>
#include <string>
#include <vector>

namespace gltest {

struct DrawCall {
    GLenum mode;
    GLsizei count;
    GLuint texture; // bound 2D texture when drawing (0 when texturing is off)
    bool blend;
    GLint blendSrc;
    GLint blendDst;
    std::vector<GLushort> indices;
};

struct GlCallLog {
    std::map<std::string, int> calls;
    std::vector<DrawCall> draws;
    std::vector<GLuint> deleted;
    void reset()
    {
        calls.clear();
        draws.clear();
        deleted.clear();
    }
    int count(const std::string& name) const
    {
        auto it = calls.find(name);
        return it == calls.end() ? 0 : it->second;
    }
};

GlCallLog& log();

} // namespace gltest
