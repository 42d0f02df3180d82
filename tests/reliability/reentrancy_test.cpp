// A host that does what it likes from inside its Done handler: calls Remove,
// Create or Run, unadvises its sink, makes the SDK deliver another Done, and
// lets go of the control (closes its container and drops its reference),
// in every order and every combination. The control must survive all of it,
// deliver exactly what is still connected, disappear when the host let go,
// and leave nothing behind over many rounds.
#include "tests/reliability/host_kept_control.h"
#include "tests/reliability/reliability_session.h"

#include "framework/bstr.h"

#include <string>
#include <vector>

namespace tav::reliability {
namespace {

constexpr HRESULT object_not_set = static_cast<HRESULT>(0x800A005B);

enum class step { remove, create, run, unadvise, done_again, release };

const char* name_of(step s) {
    switch (s) {
        case step::remove: return "Remove";
        case step::create: return "Create";
        case step::run: return "Run";
        case step::unadvise: return "unadvise";
        case step::done_again: return "Done again";
        case step::release: return "release";
    }
    return "?";
}

using sequence = std::vector<step>;

// Every ordered choice of distinct steps among the first five, each also with
// release at its end (a host that let go calls nothing more).
std::vector<sequence> every_sequence() {
    const step steps[] = {step::remove, step::create, step::run, step::unadvise, step::done_again};
    std::vector<sequence> all;
    std::vector<sequence> frontier{{}};
    for (int length = 0; length <= 5; ++length) {
        std::vector<sequence> next;
        for (const sequence& s : frontier) {
            all.push_back(s);
            sequence released = s;
            released.push_back(step::release);
            all.push_back(released);
            for (step candidate : steps) {
                bool used = false;
                for (step present : s) used = used || present == candidate;
                if (used) continue;
                sequence longer = s;
                longer.push_back(candidate);
                next.push_back(longer);
            }
        }
        frontier = std::move(next);
    }
    return all;
}

std::string describe(const sequence& s) {
    std::string text;
    for (step x : s) text += std::string(text.empty() ? "" : ", ") + name_of(x);
    return text.empty() ? "nothing" : text;
}

// Whether a second Done raised at that point of the sequence reaches the
// host: the control is still connected to an operation (none removed since
// the last Create) and the host's sink is still advised.
bool second_done_delivered(const sequence& s) {
    bool connected = true;
    for (step x : s) {
        if (x == step::done_again) return connected;
        if (x == step::remove) connected = false;
        if (x == step::create) connected = true;
        if (x == step::unadvise) return false;
    }
    return false;
}

class Reentrancy : public reliability_session {
protected:
    // The control in its container, started, then Done with the host's steps
    // inside; afterwards the checks of what the steps leave.
    void run_case(const control_class& kind, const sequence& steps) {
        const std::string label = std::string(kind.name) + ": " + describe(steps);
        note_detail(label);
        hosted_control control;
        ASSERT_EQ(control.open(library, kind), S_OK) << label;
        const bool enrolls = kind.clsid == &CLSID_RegTav;
        // The host's references: its container, the control, its typed pointer.
        auto reg = control.as<_RegTav>();
        auto ver = control.as<_VerTav>();
        ASSERT_EQ(enrolls ? reg->Create() : ver->Create(), S_OK) << label;
        ASSERT_EQ(enrolls ? reg->Run() : ver->Run(), S_OK) << label;

        // The host's handler holds nothing but what the test holds; it reads
        // the result first, as hosts do, then takes its steps once.
        _RegTav* reg_raw = reg.get();
        _VerTav* ver_raw = ver.get();
        bool read_ok = false;
        int depth = 0;
        support::done_sink& sink = *control.sink.get();
        sink.on_done = [&] {
            if (++depth > 1) {
                --depth;
                return;
            }
            if (enrolls) {
                unique_bstr text;
                read_ok = reg_raw->GetTemplate(text.put()) == S_OK && text.view() == texts[1];
            } else {
                const unique_bstr own(texts[1]);
                BSTR stored = own.get();
                double score = 0, level = 2;
                LONG verdict = 0;
                read_ok = ver_raw->Compare(&stored, &score, &level, &verdict) == S_OK && verdict == 1;
            }
            bool has_operation = true;
            for (step x : steps) {
                switch (x) {
                    case step::remove:
                        EXPECT_EQ(enrolls ? reg_raw->Remove() : ver_raw->Remove(), S_OK) << label;
                        has_operation = false;
                        break;
                    case step::create:
                        EXPECT_EQ(enrolls ? reg_raw->Create() : ver_raw->Create(), S_OK) << label;
                        has_operation = true;
                        break;
                    case step::run:
                        // After Remove there is no operation to start.
                        EXPECT_EQ(enrolls ? reg_raw->Run() : ver_raw->Run(), has_operation ? S_OK : object_not_set)
                            << label;
                        break;
                    case step::unadvise: EXPECT_EQ(support::unadvise_done(control.unknown.get(), sink), S_OK) << label; break;
                    case step::done_again: sim->RaiseDone(2); break;
                    case step::release:
                        // The container goes, then the host's own references.
                        control.host.reset();
                        control.unknown.reset();
                        reg.reset();
                        ver.reset();
                        break;
                }
            }
            --depth;
        };
        const bool released = !steps.empty() && steps.back() == step::release;
        EXPECT_EQ(sim->RaiseDone(1), S_OK) << label;
        EXPECT_TRUE(read_ok) << label << ": the result read inside Done is not the new one";
        EXPECT_EQ(sink.received, 1 + (second_done_delivered(steps) ? 1 : 0)) << label;

        if (released) {
            // Nothing holds the control any more: it is gone, and so is its operation.
            sink.on_done = nullptr;
            EXPECT_EQ(library.can_unload_now(), S_OK) << label << ": the control outlived the host's release";
        } else {
            // Still whole: it answers, and the next capture works.
            sink.on_done = nullptr;
            if (enrolls) {
                unique_bstr text;
                EXPECT_EQ(reg->GetTemplate(text.put()), S_OK) << label;
                EXPECT_FALSE(text.empty()) << label;
                EXPECT_EQ(reg->Remove(), S_OK) << label;
            } else {
                LONG verdict = -1;
                EXPECT_EQ(ver->Results(&verdict), S_OK) << label;
                EXPECT_EQ(ver->Remove(), S_OK) << label;
            }
        }
        control.close();
    }

    void SetUp() override {
        reliability_session::SetUp();
        for (LONG finger = 0; finger < 4; ++finger) texts[finger] = template_hex(finger);
    }

    std::wstring texts[4];
};

TEST_F(Reentrancy, EveryCombinationOfHostStepsInsideDoneLeavesTheControlsSoundAndNothingBehind) {
    const std::vector<sequence> sequences = every_sequence();
    const int rounds = settings().pick(2, 20);
    std::printf("re-entrancy: %zu sequences of host steps inside Done, on each control, %d rounds (baseline after "
                "the first)\n",
                sequences.size(), rounds);
    const DWORD start = GetTickCount();
    resource_figures baseline;
    long cases = 0;
    for (int round = 0; round < rounds; ++round) {
        for (const control_class* kind : {&reg_tav_class, &ver_tav_class}) {
            for (const sequence& s : sequences) {
                note_progress("re-entrancy", cases++);
                run_case(*kind, s);
                if (HasFailure()) {
                    std::printf("  stopped at %s: %s\n", kind->name, describe(s).c_str());
                    return;
                }
            }
            pump_messages();
            sim->ClearLog();
        }
        if (round == 0) {
            baseline = figures();
            print_figures("after the first round", baseline);
        }
    }
    const resource_figures end = figures();
    print_figures("end", end);
    std::printf("  %ld cases in %lu ms\n", cases, static_cast<unsigned long>(GetTickCount() - start));
    const std::string leaks = leaks_between(baseline, end);
    EXPECT_TRUE(leaks.empty()) << leaks;
}

}  // namespace
}  // namespace tav::reliability
