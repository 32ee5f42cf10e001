// Whether the build runs under the address sanitizer, whose leak check must be told of memory
// the program maps for itself. GCC says so by a macro, clang only through __has_feature.
#pragma once

#if defined(__SANITIZE_ADDRESS__)
#define LUMORA_LEAK_CHECKED 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define LUMORA_LEAK_CHECKED 1
#endif
#endif

#if defined(LUMORA_LEAK_CHECKED)
#include <sanitizer/lsan_interface.h>
#endif
