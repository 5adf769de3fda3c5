// Seeds for the random tests of this folder: a fresh one each run, printed so
// that a failure can be replayed with QLN_TEST_SEED=<seed>.
#pragma once
#include <cstdio>
#include <cstdlib>
#include <random>

inline unsigned randomTestSeed(const char* test) {
    const char* fixed = std::getenv("QLN_TEST_SEED");
    const unsigned seed = fixed ? static_cast<unsigned>(std::strtoul(fixed, nullptr, 10)) : std::random_device{}();
    std::printf("%s: seed %u (QLN_TEST_SEED=%u replays it)\n", test, seed, seed);
    return seed;
}

// The sanitizer build runs the random tests shorter.
#if defined(__SANITIZE_ADDRESS__)
constexpr bool SANITIZED_BUILD = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool SANITIZED_BUILD = true;
#else
constexpr bool SANITIZED_BUILD = false;
#endif
#else
constexpr bool SANITIZED_BUILD = false;
#endif
