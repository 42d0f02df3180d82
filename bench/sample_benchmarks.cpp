#include "bench/benchmarks.h"

#include "bench/stopwatch.h"
#include "sdk/calls.h"

namespace tav::bench {

void benchmark_samples(bench_session& session, const bench_settings& settings) {
    std::printf("\n### The sample path\n");
    hosted reg_host;
    hosted ver_host;
    if (!reg_host.open(session, CLSID_RegTav, 546, 251) || !ver_host.open(session, CLSID_VerTav, 130, 253)) {
        std::printf("\nthe controls cannot be hosted\n");
        return;
    }
    com_ptr<_RegTav> reg;
    com_ptr<_VerTav> ver;
    reg_host.control->QueryInterface(IID__RegTav, reg.put_void());
    ver_host.control->QueryInterface(IID__VerTav, ver.put_void());
    reg->Create();
    reg->Run();
    LONG reg_operation = 0;
    session.sim->get_OperationCount(&reg_operation);
    ver->Create();
    ver->Run();
    LONG ver_operation = 0;
    session.sim->get_OperationCount(&ver_operation);

    // The floor: what the sample handler asks of the sample object, by name,
    // at the size of RegTav's boxes; the picture is drawn anew on each read.
    com_ptr<IDispatch> sample;
    session.sim->Make(unique_bstr(L"SampleImage").get(), sample.put());
    auto sample_calls = [&](long n) {
        for (long i = 0; i < n; ++i) {
            sdk::set_picture_orientation(sample.get(), 1);
            sdk::set_picture_width(sample.get(), 121.0f);
            sdk::set_picture_height(sample.get(), 177.0f);
            com_ptr<IPictureDisp> picture;
            sdk::get_picture(sample.get(), picture);
        }
    };
    // A sample that is not good (code 5): the picture lands in the current box
    // and the label changes, but the enrollment does not move on. The repaint
    // paints what the control invalidated, the current box (the label's text
    // stays the same from the second sample on).
    auto one_sample = [&](LONG operation, const hosted& host, bool picture, bool quality, bool paint) {
        session.sim->Target(operation);
        if (picture) session.sim->RaiseSampleReady();
        if (quality) session.sim->RaiseSampleQuality(5);
        if (paint) host.repaint();
    };

    comparison c("One sample, handled and shown");
    c.add("floor: 3 property writes + Picture read on the sample, by name", sample_calls);
    c.add("RegTav: SampleReady + SampleQuality + repaint", [&](long n) {
        for (long i = 0; i < n; ++i) one_sample(reg_operation, reg_host, true, true, true);
    });
    c.add("VerTav: SampleReady + SampleQuality + repaint", [&](long n) {
        for (long i = 0; i < n; ++i) one_sample(ver_operation, ver_host, true, true, true);
    });
    // The same with the whole window painted, as every sample was shown before
    // the control invalidated only what it changed.
    c.add("RegTav: the same, whole window repainted", [&](long n) {
        for (long i = 0; i < n; ++i) {
            one_sample(reg_operation, reg_host, true, true, false);
            reg_host.repaint_all();
        }
    });
    c.add("VerTav: the same, whole window repainted", [&](long n) {
        for (long i = 0; i < n; ++i) {
            one_sample(ver_operation, ver_host, true, true, false);
            ver_host.repaint_all();
        }
    });
    c.add("RegTav: SampleReady alone", [&](long n) {
        for (long i = 0; i < n; ++i) one_sample(reg_operation, reg_host, true, false, false);
    });
    c.add("RegTav: SampleQuality alone", [&](long n) {
        for (long i = 0; i < n; ++i) one_sample(reg_operation, reg_host, false, true, false);
    });
    c.add("RegTav: repaint of the whole window alone", [&](long n) {
        for (long i = 0; i < n; ++i) reg_host.repaint_all();
    });
    c.between([&] {
        session.sim->ClearLog();
        bench_session::pump_messages();
    });
    c.run(settings.repetitions, settings.batch_ms);
    c.print();

    session.sim->Target(0);
    session.sim->ClearLog();
    reg.reset();
    ver.reset();
    reg_host.close();
    ver_host.close();
}

}  // namespace tav::bench
