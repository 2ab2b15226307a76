// The seeds a seeded checker runs: its own range unless an environment
// variable names others, as "N" (that seed alone) or "N-M" (N to M, both
// included). Shared by the checkers that take their seeds on demand
// (tests/notation/autonote/renotation_check_test.cpp,
// tests/notation/view/editcheck_test.cpp, tests/app/randomcommands_test.cpp).
#pragma once

#include <cstdint>
#include <cstdlib>
#include <optional>
#include <vector>

namespace seed_range {

struct Range {
    uint32_t first = 1;
    uint32_t last = 1;

    // Every seed of the range, in order (none when last comes before first).
    std::vector<uint32_t> Seeds() const {
        std::vector<uint32_t> seeds;
        for (uint64_t seed = first; seed <= last; ++seed)
            seeds.push_back(static_cast<uint32_t>(seed));
        return seeds;
    }
};

// The range `variable` names, or `fallback` when it is not set.
inline Range FromEnvironment(const char* variable, Range fallback) {
    const char* text = std::getenv(variable);
    if (!text || !*text)
        return fallback;
    Range range;
    char* dash = nullptr;
    range.first = static_cast<uint32_t>(std::strtoul(text, &dash, 10));
    range.last = dash && *dash == '-' ? static_cast<uint32_t>(std::strtoul(dash + 1, nullptr, 10)) : range.first;
    return range;
}

// The one seed `variable` names to be followed step by step, if it is set.
inline std::optional<uint32_t> Followed(const char* variable) {
    const char* text = std::getenv(variable);
    if (!text || !*text)
        return std::nullopt;
    return static_cast<uint32_t>(std::strtoul(text, nullptr, 10));
}

}  // namespace seed_range
