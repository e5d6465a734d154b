#pragma once
// The small user-interface font built into the title: the bytes of a
// streaming ".fnt" file made from the demo data's font at build time
// (smallUI_size is 0 when the build had no font to make it from). Start-up
// hands it to the font code, which keeps the pointer.

extern "C" {
extern const unsigned char smallUI_begin[];
extern const unsigned int smallUI_size;
}
