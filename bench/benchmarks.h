#pragma once
// The benchmark groups; each prints its Markdown tables.
#include "bench/bench_session.h"

namespace tav::bench {

struct bench_settings {
    int repetitions = 9;
    double batch_ms = 40;
};

// GetTemplate, Compare and SetPriority through the vtable, late-bound by
// dispatch identifier and by name, beside a bare ITypeInfo::Invoke of a
// trivial member and the SDK's own share of the work.
void benchmark_calls(bench_session& session, const bench_settings& settings);

// One sample (SampleReady and SampleQuality handled, face repainted) beside
// the property calls it makes on the sample object.
void benchmark_samples(bench_session& session, const bench_settings& settings);

// A control made, activated in place in Wine's container and destroyed.
void benchmark_lifecycle(bench_session& session, const bench_settings& settings);

}  // namespace tav::bench
