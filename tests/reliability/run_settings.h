#pragma once
// How long a reliability run goes and which random sequence it follows, read
// from the command line:
//   --long        the full counts (10,000 cycles, 100,000 invokes) instead of
//                 the short form ctest runs
//   --seed=N      replay a run (every run prints its seed first)
#include <windows.h>

#include <shellapi.h>

#include <cstdint>
#include <cstdio>
#include <cwchar>
#include <string_view>

namespace tav::reliability {

struct run_settings {
    bool long_form = false;
    uint32_t seed = 0;

    // The short or the long figure.
    template <class T>
    T pick(T short_form, T long_form_value) const noexcept {
        return long_form ? long_form_value : short_form;
    }
};

inline run_settings read_settings() noexcept {
    run_settings s;
    s.seed = GetTickCount() ^ (GetCurrentProcessId() << 16);
    int argc = 0;
    LPWSTR* argv = CommandLineToArgvW(GetCommandLineW(), &argc);
    for (int i = 1; argv && i < argc; ++i) {
        const std::wstring_view a = argv[i];
        if (a == L"--long") s.long_form = true;
        if (a.starts_with(L"--seed=")) s.seed = static_cast<uint32_t>(std::wcstoul(argv[i] + 7, nullptr, 0));
    }
    LocalFree(argv);
    return s;
}

inline const run_settings& settings() noexcept {
    static const run_settings s = [] {
        const run_settings read = read_settings();
        std::printf("reliability: %s form, seed %u (replay with --seed=%u%s)\n", read.long_form ? "long" : "short",
                    read.seed, read.seed, read.long_form ? " --long" : "");
        std::fflush(stdout);
        return read;
    }();
    return s;
}

// A small fast generator (splitmix64); every fuzz iteration starts its own
// from (seed, iteration) so that one iteration can be replayed alone.
class random_source {
public:
    explicit random_source(uint64_t seed) noexcept : state_(seed) {}
    random_source(uint32_t seed, uint64_t stream) noexcept : state_((uint64_t(seed) << 32) ^ (stream * 0x9E3779B97F4A7C15ull)) {
        next();
    }

    uint64_t next() noexcept {
        uint64_t z = (state_ += 0x9E3779B97F4A7C15ull);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        return z ^ (z >> 31);
    }
    // 0 .. n-1
    uint32_t below(uint32_t n) noexcept { return n ? static_cast<uint32_t>(next() % n) : 0; }
    bool chance(uint32_t percent) noexcept { return below(100) < percent; }
    template <class T, size_t N>
    const T& one_of(const T (&items)[N]) noexcept {
        return items[below(N)];
    }

private:
    uint64_t state_;
};

}  // namespace tav::reliability
