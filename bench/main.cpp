// tavlayer_bench: the per-call, per-sample and per-control costs of the paths
// hosts use, measured side by side, printed as Markdown. Run under Wine with
// the simulator registered; bench/run_benchmarks.sh runs both builds and
// writes BENCHMARKS.md.
//   tavlayer_bench [--quick]
#include "bench/benchmarks.h"

#include <cstdio>
#include <cstring>

int main(int argc, char** argv) {
    tav::bench::bench_settings settings;
    for (int i = 1; i < argc; ++i)
        if (std::strcmp(argv[i], "--quick") == 0) settings = {3, 10};
    tav::bench::bench_session session;
    if (!session.open()) {
        std::fprintf(stderr, "tavlayer.ocx or the registered simulator is missing\n");
        return 2;
    }
    std::printf("%d repetitions of about %.0f ms each per path, in turns; medians.\n", settings.repetitions,
                settings.batch_ms);
    tav::bench::benchmark_calls(session, settings);
    tav::bench::benchmark_samples(session, settings);
    tav::bench::benchmark_lifecycle(session, settings);
    return 0;
}
