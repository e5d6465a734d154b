#pragma once

// GLYPHMILL_TEST_ASAN is defined where the address sanitizer instruments the
// build: gcc says so by a macro, clang only through __has_feature.
#if defined(__SANITIZE_ADDRESS__)
#define GLYPHMILL_TEST_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define GLYPHMILL_TEST_ASAN 1
#endif
#endif
