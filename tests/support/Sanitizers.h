// Whether the test program runs under a sanitizer (AddressSanitizer, or ThreadSanitizer in the
// build of the programs that start work beside the playout thread): unoptimised and checked,
// the real program then takes several times as long for everything, and a test's bound on the
// wall clock must leave room for that. GCC says so with a macro, clang through __has_feature.
#pragma once

namespace TestBuild {

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
constexpr bool kUnderSanitizers = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
constexpr bool kUnderSanitizers = true;
#else
constexpr bool kUnderSanitizers = false;
#endif
#else
constexpr bool kUnderSanitizers = false;
#endif

// Whether it runs under ThreadSanitizer. Its runtime (clang 14's; GCC 12's alike) cannot follow
// Qt's start of a process, a clone that shares the parent's memory until the child's exec: clang's
// stops the program at its first start, GCC's carries the child's state over into the parent and
// then stops it at its next thread. The tests that start programs skip there (they start no work
// beside the playout thread); the address sanitizer build runs them.
#if defined(__SANITIZE_THREAD__)
constexpr bool kUnderThreadSanitizer = true;
#elif defined(__has_feature)
#if __has_feature(thread_sanitizer)
constexpr bool kUnderThreadSanitizer = true;
#else
constexpr bool kUnderThreadSanitizer = false;
#endif
#else
constexpr bool kUnderThreadSanitizer = false;
#endif

// How much longer the real program takes for all under the sanitizers.
constexpr double kSlowdown = kUnderSanitizers ? 3.0 : 1.0;

} // namespace TestBuild
