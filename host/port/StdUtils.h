#pragma once
// Small C-string helpers.

#include <cstddef>

extern "C" {
// Copies at most size - 1 characters and always terminates (nothing is written
// for size 0); returns the length of the source, 0 for a null source.
size_t STD_StrLCpy(char* destination, const char* source, size_t size);
// The value in the base (2 to 36) with lower-case digits and a leading '-';
// returns a pointer to the terminating zero. Another base writes "".
char* cltoa(long value, char* text, int base);
char* ltoa(long value, char* text, int base);
}
