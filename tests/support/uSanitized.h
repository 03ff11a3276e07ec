// Whether the programs under test carry a sanitizer's checks, which slow them down many times and
// keep the leak check out of the sandbox. The address tree compiles the tests' own code without
// the checks, so there the build says so (ARENA_ADDRESS_SANITIZER), not the compiler.
#pragma once

#if defined(ARENA_ADDRESS_SANITIZER) || defined(__SANITIZE_ADDRESS__)
inline constexpr bool UnderAddressSanitizer = true;
#else
inline constexpr bool UnderAddressSanitizer = false;
#endif

#if defined(__SANITIZE_THREAD__)
inline constexpr bool UnderThreadSanitizer = true;
#else
inline constexpr bool UnderThreadSanitizer = false;
#endif

inline constexpr bool Sanitized = UnderAddressSanitizer || UnderThreadSanitizer;
