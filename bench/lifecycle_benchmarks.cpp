#include "bench/benchmarks.h"

#include "bench/stopwatch.h"

namespace tav::bench {

void benchmark_lifecycle(bench_session& session, const bench_settings& settings) {
    std::printf("\n### A control's life in a container\n");
    comparison c("Create, activate in place, destroy");
    c.add("floor: the container alone (frame, host window, closed)", [&](long n) {
        for (long i = 0; i < n; ++i) {
            support::atl_host host(546, 251);
            host.close();
        }
    });
    c.add("RegTav made and released, no container", [&](long n) {
        for (long i = 0; i < n; ++i) session.make(CLSID_RegTav).reset();
    });
    c.add("RegTav made, activated in the container, destroyed", [&](long n) {
        for (long i = 0; i < n; ++i) {
            hosted h;
            h.open(session, CLSID_RegTav, 546, 251);
            h.close();
        }
    });
    c.add("VerTav made, activated in the container, destroyed", [&](long n) {
        for (long i = 0; i < n; ++i) {
            hosted h;
            h.open(session, CLSID_VerTav, 130, 253);
            h.close();
        }
    });
    c.add("RegTav activated and painted once, destroyed", [&](long n) {
        for (long i = 0; i < n; ++i) {
            hosted h;
            h.open(session, CLSID_RegTav, 546, 251);
            h.repaint();
            h.close();
        }
    });
    c.between([] { bench_session::pump_messages(); });
    c.run(settings.repetitions, settings.batch_ms);
    c.print();
}

}  // namespace tav::bench
