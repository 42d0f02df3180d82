// Encoding and decoding a template of 1 KB and 32 KB, beside memcpy of the
// same output size and a plain one-byte-at-a-time library loop, with a
// summary of the medians and their ratios at the end.
#include "common/template_text.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <random>
#include <string>
#include <vector>

namespace {

std::vector<std::uint8_t> template_bytes(std::size_t count) {
    std::mt19937 rng(1);
    std::vector<std::uint8_t> bytes(count);
    for (auto& b : bytes) b = static_cast<std::uint8_t>(rng());
    return bytes;
}

std::u16string template_text(std::size_t count) {
    const auto bytes = template_bytes(count);
    std::u16string text(2 * count, u'\0');
    tav::write_hex(bytes, text.data());
    return text;
}

void encode(benchmark::State& state) {
    const auto bytes = template_bytes(state.range(0));
    std::u16string text(2 * bytes.size(), u'\0');
    for (auto _ : state) {
        tav::write_hex(bytes, text.data());
        benchmark::DoNotOptimize(text.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(state.iterations() * state.range(0));
}

void encode_memcpy(benchmark::State& state) {
    const std::vector<char16_t> source(2 * state.range(0), u'A');
    std::u16string text(source.size(), u'\0');
    for (auto _ : state) {
        std::memcpy(text.data(), source.data(), source.size() * sizeof(char16_t));
        benchmark::DoNotOptimize(text.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(state.iterations() * state.range(0));
}

void encode_snprintf(benchmark::State& state) {
    const auto bytes = template_bytes(state.range(0));
    std::u16string text(2 * bytes.size(), u'\0');
    for (auto _ : state) {
        for (std::size_t i = 0; i < bytes.size(); ++i) {
            char pair[3];
            std::snprintf(pair, sizeof pair, "%02X", bytes[i]);
            text[2 * i] = static_cast<char16_t>(pair[0]);
            text[2 * i + 1] = static_cast<char16_t>(pair[1]);
        }
        benchmark::DoNotOptimize(text.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(state.iterations() * state.range(0));
}

void decode(benchmark::State& state) {
    const std::u16string text = template_text(state.range(0));
    std::vector<std::uint8_t> bytes(state.range(0));
    for (auto _ : state) {
        tav::read_hex(std::u16string_view(text), bytes.data());
        benchmark::DoNotOptimize(bytes.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(state.iterations() * state.range(0));
}

void decode_memcpy(benchmark::State& state) {
    const auto source = template_bytes(state.range(0));
    std::vector<std::uint8_t> bytes(source.size());
    for (auto _ : state) {
        std::memcpy(bytes.data(), source.data(), source.size());
        benchmark::DoNotOptimize(bytes.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(state.iterations() * state.range(0));
}

void decode_strtoul(benchmark::State& state) {
    const std::u16string text = template_text(state.range(0));
    std::vector<std::uint8_t> bytes(state.range(0));
    for (auto _ : state) {
        for (std::size_t k = 0; k < bytes.size(); ++k) {
            const char pair[3] = {static_cast<char>(text[2 * k]), static_cast<char>(text[2 * k + 1]), 0};
            bytes[k] = static_cast<std::uint8_t>(std::strtoul(pair, nullptr, 16));
        }
        benchmark::DoNotOptimize(bytes.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(state.iterations() * state.range(0));
}

BENCHMARK(encode)->Arg(1024)->Arg(32768);
BENCHMARK(encode_memcpy)->Arg(1024)->Arg(32768);
BENCHMARK(encode_snprintf)->Arg(1024)->Arg(32768);
BENCHMARK(decode)->Arg(1024)->Arg(32768);
BENCHMARK(decode_memcpy)->Arg(1024)->Arg(32768);
BENCHMARK(decode_strtoul)->Arg(1024)->Arg(32768);

// The console output as usual, and the ratios of the medians (or of the
// single runs, without repetitions) once everything has run.
class summary_reporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs) {
            const bool median = run.run_type == Run::RT_Aggregate && run.aggregate_name == "median";
            const bool single = run.run_type == Run::RT_Iteration && run.repetitions <= 1;
            if (median || single) times_[run.run_name.function_name + "/" + run.run_name.args] = run.GetAdjustedRealTime();
        }
    }

    void Finalize() override {
        ConsoleReporter::Finalize();
        const char* tunables = std::getenv("GLIBC_TUNABLES");
        std::printf("\nSummary (%s kernels; median real time per call, ns; GLIBC_TUNABLES=%s)\n", tav::hex_kernels(),
                    tunables ? tunables : "");
        std::printf("%-8s %6s %12s %12s %14s %12s %12s\n", "", "bytes", "codec", "memcpy", "plain loop",
                    "x plain", "/ memcpy");
        for (const char* routine : {"encode", "decode"}) {
            const std::string plain = std::string(routine) == "encode" ? "encode_snprintf" : "decode_strtoul";
            for (const char* size : {"1024", "32768"}) {
                const double codec = time_of(routine, size);
                const double copy = time_of(std::string(routine) + "_memcpy", size);
                const double loop = time_of(plain, size);
                if (codec <= 0 || copy <= 0 || loop <= 0) continue;
                std::printf("%-8s %6s %12.0f %12.0f %14.0f %11.1fx %11.2fx\n", routine, size, codec, copy, loop,
                            loop / codec, codec / copy);
            }
        }
        std::printf("Targets: x plain >= 20, / memcpy <= 4 (memcpy of the routine's output size: "
                    "4 bytes per template byte for encode, 1 for decode).\n");
    }

private:
    double time_of(const std::string& function, const std::string& size) const {
        const auto it = times_.find(function + "/" + size);
        return it == times_.end() ? 0 : it->second;
    }
    std::map<std::string, double> times_;
};

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    summary_reporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
