/*
 * Mirrors part of the GL ES state in one static struct and passes a call on to GL only when the
 * wanted value differs from the mirrored one. Each wrapper finds its field, compares, calls GL and
 * then stores the new value. The texture wrappers also depend on the mirrored active unit, which
 * selects the binding slot to compare. statecache_InitGLESCache needs a current context and has to
 * run before the wrappers, since the struct's initial values need not match GL. A direct GL call
 * that changes a mirrored state leaves the mirror stale, and a later wrapper call may then be
 * skipped although GL needs it.
 */
#include "dslib/render/GLStateCache.h"

namespace {

constexpr int kTextureUnits = 2;

struct GLESState {
    GLenum activeTexture = GL_TEXTURE0;
    GLenum clientActiveTexture = GL_TEXTURE0;
    GLuint arrayBuffer = 0;
    GLuint elementArrayBuffer = 0;
    GLuint boundTexture[kTextureUnits] = {0, 0};
    GLenum blendSrc = 0;
    GLenum blendDst = 0;
    bool blend = false;
    bool cullFace = false;
    bool depthTest = false;
    bool texture2D = false;
    bool vertexArray = false;
    bool texCoordArray = false;
    bool colorArray = false;
};

GLESState s_state;

// Gives the address of the mirrored switch, so that enabling and disabling share one lookup; null
// marks a capability that is not mirrored.
bool* capSwitch(GLenum cap)
{
    switch (cap) {
    case GL_BLEND: return &s_state.blend;
    case GL_CULL_FACE: return &s_state.cullFace;
    case GL_DEPTH_TEST: return &s_state.depthTest;
    case GL_TEXTURE_2D: return &s_state.texture2D;
    default: return nullptr;
    }
}

bool* arraySwitch(GLenum array)
{
    switch (array) {
    case GL_VERTEX_ARRAY: return &s_state.vertexArray;
    case GL_TEXTURE_COORD_ARRAY: return &s_state.texCoordArray;
    case GL_COLOR_ARRAY: return &s_state.colorArray;
    default: return nullptr;
    }
}

GLuint& boundTextureOfActiveUnit()
{
    // GL numbers its texture units consecutively, so GL_TEXTURE1 gives slot 1. The result is
    // unsigned, so one comparison keeps the index inside the array.
    unsigned unit = s_state.activeTexture - GL_TEXTURE0;
    if (unit >= kTextureUnits) unit = 0;
    return s_state.boundTexture[unit];
}

} // namespace

void statecache_glEnable(GLenum cap)
{
    bool* sw = capSwitch(cap);
    // A capability without a mirrored switch goes to GL on every call, because there is nothing to
    // compare it with.
    if (!sw) {
        glEnable(cap);
        return;
    }
    if (!*sw) {
        glEnable(cap);
        *sw = true;
    }
}

void statecache_glDisable(GLenum cap)
{
    bool* sw = capSwitch(cap);
    if (!sw) {
        glDisable(cap);
        return;
    }
    if (*sw) {
        glDisable(cap);
        *sw = false;
    }
}

void statecache_glEnableClientState(GLenum array)
{
    bool* sw = arraySwitch(array);
    if (sw && !*sw) {
        glEnableClientState(array);
        *sw = true;
    }
}

void statecache_glDisableClientState(GLenum array)
{
    bool* sw = arraySwitch(array);
    if (sw && *sw) {
        glDisableClientState(array);
        *sw = false;
    }
}

void statecache_glBlendFunc(GLenum src, GLenum dst)
{
    // Both factors travel in one GL call, so a change in either one sends the pair.
    if (s_state.blendSrc != src || s_state.blendDst != dst) {
        glBlendFunc(src, dst);
        s_state.blendSrc = src;
        s_state.blendDst = dst;
    }
}

void statecache_glBindTexture(GLenum target, GLuint name)
{
    GLuint& bound = boundTextureOfActiveUnit();
    if (bound != name) {
        glBindTexture(target, name);
        bound = name;
    }
}

void statecache_glBindBuffer(GLenum target, GLuint name)
{
    GLuint* cached = target == GL_ARRAY_BUFFER           ? &s_state.arrayBuffer
                     : target == GL_ELEMENT_ARRAY_BUFFER ? &s_state.elementArrayBuffer
                                                         : nullptr;
    if (cached && *cached != name) {
        glBindBuffer(target, name);
        *cached = name;
    }
}

void statecache_glActiveTexture(GLenum unit)
{
    if (s_state.activeTexture != unit) {
        glActiveTexture(unit);
        s_state.activeTexture = unit;
    }
}

void statecache_glClientActiveTexture(GLenum unit)
{
    if (s_state.clientActiveTexture != unit) {
        glClientActiveTexture(unit);
        s_state.clientActiveTexture = unit;
    }
}

// Only the mirror changes here, because GL drops the binding itself. If name 7 sits in slot 0, the
// slot becomes 0, and binding a new texture 7 reaches GL again.
void statecache_forgetTexture(GLuint name)
{
    if (name == 0) return;
    for (GLuint& bound : s_state.boundTexture)
        if (bound == name) bound = 0;
}

// Calls GL directly for the switches, buffers and blend function: the wrappers would skip any
// value that the mirror already claims to hold, even when the context differs.
void statecache_InitGLESCache()
{
    for (GLuint& bound : s_state.boundTexture)
        bound = 0;
    // With buffer 0 bound, GL takes vertex pointers as client memory addresses, which is what the
    // immediate shape drawing passes.
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    s_state.arrayBuffer = 0;
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
    s_state.elementArrayBuffer = 0;
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    s_state.blendSrc = GL_SRC_ALPHA;
    s_state.blendDst = GL_ONE_MINUS_SRC_ALPHA;
    glEnable(GL_BLEND);
    s_state.blend = true;
    glDisable(GL_CULL_FACE);
    s_state.cullFace = false;
    glDisable(GL_DEPTH_TEST);
    s_state.depthTest = false;
    glEnable(GL_TEXTURE_2D);
    s_state.texture2D = true;
    glEnableClientState(GL_VERTEX_ARRAY);
    s_state.vertexArray = true;
    glEnableClientState(GL_COLOR_ARRAY);
    s_state.colorArray = true;
    glEnableClientState(GL_TEXTURE_COORD_ARRAY);
    s_state.texCoordArray = true;
}
