// The seeds a seeded checker runs, as the environment asks for them: one
// seed to follow step by step (its variable holds the seed), or a range
// ("301-3000", or one number) run quietly; without either, seeds 1 to the
// suite's last.
//
//     const notation_test::SeedRange seeds =
//         notation_test::SeedsFromEnvironment("MY_CHECK_SEED", "MY_CHECK_SEEDS", 300);
//
// Reads the environment only. Any thread.
#pragma once

#include <cstdint>
#include <cstdlib>

namespace notation_test {

struct SeedRange {
    uint32_t first = 1;
    uint32_t last = 1;
    bool followed = false;   // one seed named to be followed: run it verbosely
};

inline SeedRange SeedsFromEnvironment(const char* oneVariable, const char* rangeVariable, uint32_t suiteLast) {
    SeedRange seeds;
    seeds.last = suiteLast;
    if (const char* only = std::getenv(oneVariable)) {
        seeds.first = seeds.last = static_cast<uint32_t>(std::strtoul(only, nullptr, 10));
        seeds.followed = true;
        return seeds;
    }
    if (const char* range = std::getenv(rangeVariable)) {
        char* dash = nullptr;
        seeds.first = static_cast<uint32_t>(std::strtoul(range, &dash, 10));
        seeds.last = dash && *dash == '-' ? static_cast<uint32_t>(std::strtoul(dash + 1, nullptr, 10)) : seeds.first;
    }
    return seeds;
}

}  // namespace notation_test
