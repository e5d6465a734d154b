/*
 * Both constructors only pick the font, by name or by reference, for the FontOverlay base.
 */
#include "dslib/render/StreamingFontOverlay.h"

#include "dslib/render/FontByName.h"

namespace dslib {

StreamingFontOverlay::StreamingFontOverlay(const char* name) : FontOverlay(fontByName(name))
{}
StreamingFontOverlay::StreamingFontOverlay(FontRef font) : FontOverlay(font)
{}

} // namespace dslib
