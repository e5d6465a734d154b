#pragma once
// Flat-coloured shapes drawn at once with GL, bypassing the command buffer:
// debug boxes, domains and the greying-out of locked widgets. They lie under
// everything the command buffer draws at the end of the frame.
// Colours are BGR555 (bits 0-4 red, 5-9 green, 10-14 blue); alpha is 0..31.

#include <cstdint>

namespace dslib {

void drawSolidQuad(int x, int y, int width, int height, int z, std::uint16_t colour, int alpha, int tag);
void drawLine(int x0, int y0, int x1, int y1, int z, std::uint16_t colour, int alpha, int width);
void drawPoint(int x, int y, int z, std::uint16_t colour, int alpha, int size);

// Not available on this device: they draw nothing.
void drawQuad(int x, int y, int width, int height, int z, const void* texels);
void drawGradientQuad(int x, int y, int width, int height, int z, std::uint16_t colour1, std::uint16_t colour2,
                      int direction);
void drawSolidTriangle(const int* a, const int* b, const int* c, int z, std::uint16_t colour, int alpha, int tag);

// The offsets of a wide line's rectangle (20.12) for the segment between the
// pixel centres of (x0, y0) and (x1, y1); exposed for tests.
void lineOffset(int x0, int y0, int x1, int y1, int width, std::int32_t& nx, std::int32_t& ny);

} // namespace dslib
