// Whether the program carries a sanitizer's checks, which reserve terabytes of address space for
// their shadow memory, keep their own threads and slow the code down many times. GCC says so with
// __SANITIZE_ADDRESS__ and __SANITIZE_THREAD__, clang through __has_feature. Code compiled without
// the checks that runs in a program with them (the address tree's tests) learns it from the build:
// ARENA_ADDRESS_SANITIZER.
#pragma once

#if defined(__SANITIZE_ADDRESS__) || defined(ARENA_ADDRESS_SANITIZER)
inline constexpr bool UnderAddressSanitizer = true;
#elif defined(__has_feature)
inline constexpr bool UnderAddressSanitizer = __has_feature(address_sanitizer);
#else
inline constexpr bool UnderAddressSanitizer = false;
#endif

#if defined(__SANITIZE_THREAD__)
inline constexpr bool UnderThreadSanitizer = true;
#elif defined(__has_feature)
inline constexpr bool UnderThreadSanitizer = __has_feature(thread_sanitizer);
#else
inline constexpr bool UnderThreadSanitizer = false;
#endif

inline constexpr bool Sanitized = UnderAddressSanitizer || UnderThreadSanitizer;
