// Whether the test program runs under AddressSanitizer: unoptimised and checked, the real
// program then takes several times as long for everything, and a test's bound on the wall
// clock must leave room for that. GCC says so with a macro, clang through __has_feature.
#pragma once

namespace TestBuild {

#if defined(__SANITIZE_ADDRESS__)
constexpr bool kUnderSanitizers = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool kUnderSanitizers = true;
#else
constexpr bool kUnderSanitizers = false;
#endif
#else
constexpr bool kUnderSanitizers = false;
#endif

// How much longer the real program takes for all under the sanitizers.
constexpr double kSlowdown = kUnderSanitizers ? 3.0 : 1.0;

} // namespace TestBuild
