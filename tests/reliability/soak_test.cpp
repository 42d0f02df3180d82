// Soak: whole lives of both controls, over and over, as a host goes through
// them (made, put in a container, Create and Run, samples, Done, the result
// read, Remove, released), a stream of sample pictures on one control
// that stays alive, and screen readers reading live controls over and over. Afterwards nothing may be left alive and no measure may
// have grown beyond its bound since the first 100 cycles.
#include "tests/reliability/host_kept_control.h"
#include "tests/reliability/reliability_session.h"

#include "framework/bstr.h"
#include "framework/variant.h"

#include <oleacc.h>

#include <string>

namespace tav::reliability {
namespace {

// Failures of single cycles are counted, and the first few told, rather than
// reported cycle by cycle.
class cycle_failures {
public:
    void check(bool ok, long cycle, const char* what) {
        if (ok) return;
        if (++count_ <= 5) ADD_FAILURE() << "cycle " << cycle << ": " << what;
    }
    long count() const noexcept { return count_; }

private:
    long count_ = 0;
};

class Soak : public reliability_session {
protected:
    void SetUp() override {
        reliability_session::SetUp();
        for (LONG finger = 0; finger < 4; ++finger) texts[finger] = template_hex(finger);
    }

    // One enrollment from the control's creation to its release.
    void enrollment_cycle(long cycle, random_source& random) {
        hosted_control control;
        failures.check(control.open(library, reg_tav_class) == S_OK, cycle, "RegTav cannot be made and hosted");
        const auto reg = control.as<_RegTav>();
        if (!reg) return;
        failures.check(reg->Create() == S_OK, cycle, "Create fails");
        LONG priority = 1 + static_cast<LONG>(random.below(3));
        if (random.chance(20)) failures.check(reg->SetPriority(&priority) == S_OK, cycle, "SetPriority fails");
        failures.check(reg->Run() == S_OK, cycle, "Run fails");
        for (int good = 0; good < 4;) {
            sim->RaiseSampleReady();
            const LONG code = random.chance(25) ? 1 + static_cast<LONG>(random.below(7)) : 0;
            sim->RaiseSampleQuality(code);
            good += code == 0;
        }
        control.repaint();
        const LONG finger = static_cast<LONG>(cycle % 4);
        sim->RaiseDone(finger);
        failures.check(control.sink->received == 1, cycle, "Done does not reach the host once");
        unique_bstr text;
        failures.check(reg->GetTemplate(text.put()) == S_OK && text.view() == texts[finger], cycle,
                       "GetTemplate does not give the template of Done");
        failures.check(reg->Remove() == S_OK, cycle, "Remove fails");
        control.close();
    }

    // One verification from the control's creation to its release.
    void verification_cycle(long cycle, random_source& random) {
        hosted_control control;
        failures.check(control.open(library, ver_tav_class) == S_OK, cycle, "VerTav cannot be made and hosted");
        const auto ver = control.as<_VerTav>();
        if (!ver) return;
        failures.check(ver->Create() == S_OK, cycle, "Create fails");
        if (random.chance(20))
            failures.check(ver->put_SetPriority(static_cast<SHORT>(1 + random.below(3))) == S_OK, cycle,
                           "SetPriority fails");
        failures.check(ver->Run() == S_OK, cycle, "Run fails");
        const int samples = 1 + static_cast<int>(random.below(3));
        for (int i = 0; i < samples; ++i) {
            sim->RaiseSampleReady();
            sim->RaiseSampleQuality(i + 1 == samples ? 0 : 1 + static_cast<LONG>(random.below(7)));
        }
        control.repaint();
        const LONG finger = static_cast<LONG>(cycle % 4);
        sim->RaiseDone(finger);
        failures.check(control.sink->received == 1, cycle, "Done does not reach the host once");
        const unique_bstr own(texts[finger]);
        const unique_bstr other(texts[(finger + 1) % 4]);
        BSTR stored = own.get();
        double score = -1;
        double level = 1 + random.below(5);
        LONG verdict = -1;
        failures.check(ver->Compare(&stored, &score, &level, &verdict) == S_OK && verdict == 1, cycle,
                       "Compare with the captured finger's own template is no match");
        stored = other.get();
        failures.check(ver->Compare(&stored, &score, &level, &verdict) == S_OK && verdict == 0, cycle,
                       "Compare with another finger's template is a match");
        failures.check(ver->Remove() == S_OK, cycle, "Remove fails");
        control.close();
    }

    template <class Cycle>
    void soak(const char* name, Cycle cycle) {
        const long cycles = settings().pick(300l, 10000l);
        const long warm_up = 100;
        std::printf("soak %s: %ld cycles, baseline after %ld\n", name, cycles, warm_up);
        const DWORD start = GetTickCount();
        resource_figures baseline;
        for (long i = 0; i < cycles; ++i) {
            note_progress(name, i);
            random_source random(settings().seed, static_cast<uint64_t>(i));
            cycle(i, random);
            if (i % 64 == 0) {
                pump_messages();
                sim->ClearLog();
            }
            if (i + 1 == warm_up) {
                baseline = figures();
                print_figures("after the first 100", baseline);
            }
            if (failures.count() > 50) break;
        }
        const resource_figures end = figures();
        print_figures("end", end);
        std::printf("  %ld cycles in %lu ms\n", cycles, static_cast<unsigned long>(GetTickCount() - start));
        EXPECT_EQ(failures.count(), 0);
        const std::string leaks = leaks_between(baseline, end);
        EXPECT_TRUE(leaks.empty()) << leaks;
    }

    std::wstring texts[4];
    cycle_failures failures;
};

TEST_F(Soak, RegTavEnrollmentsFromCreationToReleaseLeaveNothingBehind) {
    soak("RegTav cycles", [&](long i, random_source& random) { enrollment_cycle(i, random); });
}

TEST_F(Soak, VerTavVerificationsFromCreationToReleaseLeaveNothingBehind) {
    soak("VerTav cycles", [&](long i, random_source& random) { verification_cycle(i, random); });
}

// One control in its container receives sample after sample with pictures,
// repainted each time; the enrollment starts again after four good ones.
TEST_F(Soak, SamplePicturesOnOneLiveControlOfEachKindDoNotAccumulate) {
    const long samples = settings().pick(1000l, 10000l);
    std::printf("soak samples: %ld samples with pictures on one RegTav and one VerTav\n", samples);
    std::printf("  measures: %s\n", describe_measures().c_str());
    const DWORD start = GetTickCount();
    resource_figures baseline;
    {
        hosted_control reg_control;
        hosted_control ver_control;
        ASSERT_EQ(reg_control.open(library, reg_tav_class), S_OK);
        ASSERT_EQ(ver_control.open(library, ver_tav_class), S_OK);
        const auto reg = reg_control.as<_RegTav>();
        const auto ver = ver_control.as<_VerTav>();
        LONG reg_operation = 0;
        LONG ver_operation = 0;
        int good = 0;
        // Both controls start over with every box empty. The figures with the
        // controls alive are taken right after this, so that they compare the
        // same state: how many pictures the boxes hold depends on the seed.
        const auto start_over = [&] {
            const bool started = reg->Remove() == S_OK && reg->Create() == S_OK && reg->Run() == S_OK;
            sim->get_OperationCount(&reg_operation);
            const bool ver_started = ver->Remove() == S_OK && ver->Create() == S_OK && ver->Run() == S_OK;
            sim->get_OperationCount(&ver_operation);
            good = 0;
            pump_messages();
            return started && ver_started;
        };
        ASSERT_TRUE(start_over());
        for (long i = 0; i < samples; ++i) {
            note_progress("soak samples", i);
            random_source random(settings().seed, static_cast<uint64_t>(i));
            const LONG code = random.chance(30) ? 0 : 1 + static_cast<LONG>(random.below(7));
            sim->Target(reg_operation);
            failures.check(sim->RaiseSampleReady() == S_OK, i, "no sample reaches RegTav's operation");
            sim->RaiseSampleQuality(code);
            reg_control.repaint();
            if (code == 0 && ++good == 4) {
                // Four good samples: the next enrollment, on the same control.
                good = 0;
                failures.check(reg->Remove() == S_OK && reg->Create() == S_OK && reg->Run() == S_OK, i,
                               "RegTav does not start again");
                sim->get_OperationCount(&reg_operation);
            }
            sim->Target(ver_operation);
            failures.check(sim->RaiseSampleReady() == S_OK, i, "no sample reaches VerTav's operation");
            sim->RaiseSampleQuality(code);
            ver_control.repaint();
            if (i % 64 == 0) {
                pump_messages();
                sim->ClearLog();
            }
            if (i + 1 == 100) {
                failures.check(start_over(), i, "the controls do not start again");
                baseline = figures();
                print_figures("after the first 100", baseline);
            }
            if (failures.count() > 50) break;
        }
        failures.check(start_over(), samples, "the controls do not start again");
        const resource_figures end_alive = figures();
        print_figures("end, controls alive", end_alive);
        const std::string growth = growth_between(baseline, end_alive);
        EXPECT_TRUE(growth.empty()) << growth;
        sim->Target(0);
        reg_control.close();
        ver_control.close();
    }
    const resource_figures end = figures();
    print_figures("end, controls released", end);
    std::printf("  %ld samples on each in %lu ms\n", samples, static_cast<unsigned long>(GetTickCount() - start));
    EXPECT_EQ(failures.count(), 0);
    const std::string alive = still_alive(end);
    EXPECT_TRUE(alive.empty()) << alive;
}

// A screen reader in this thread: every name and state of a control's client
// object, which it then lets go. False when any is missing.
bool read_aloud(const hosted_control& control) {
    com_ptr<IAccessible> object;
    const HWND own = support::control_window(control.unknown.get());
    if (!own || FAILED(AccessibleObjectFromWindow(own, static_cast<DWORD>(OBJID_CLIENT), __uuidof(IAccessible),
                                                  object.put_void())))
        return false;
    LONG count = 0;
    bool read = object->get_accChildCount(&count) == S_OK && count > 0;
    for (LONG child = 0; read && child <= count; ++child) {
        const unique_variant id = unique_variant::of_i4(child);
        unique_bstr name;
        unique_variant state;
        read = object->get_accName(id.get(), name.put()) == S_OK && !name.empty() &&
               object->get_accState(id.get(), state.put()) == S_OK;
    }
    return read;
}

// The same hand-over through WM_GETOBJECT's answer with Wine's own object for
// the window: what the system's part of a read costs, without the controls.
bool hand_over_the_systems_object(const hosted_control& control) {
    com_ptr<IAccessible> own;
    CreateStdAccessibleObject(support::control_window(control.unknown.get()), OBJID_WINDOW, __uuidof(IAccessible),
                              own.put_void());
    if (!own) return false;
    com_ptr<IAccessible> handed;
    ObjectFromLresult(LresultFromObject(__uuidof(IAccessible), 0, own.get()), __uuidof(IAccessible), 0,
                      handed.put_void());
    return static_cast<bool>(handed);
}

// Readers read both controls again and again. Wine keeps heap for every
// object handed over through WM_GETOBJECT's answer, its own objects too: the
// growth over the reads may exceed what as many hand-overs of the system's
// object add only within the usual bounds.
TEST_F(Soak, ScreenReadersReadingLiveControlsLeaveNothingBehindButWhatWineKeepsPerHandOver) {
    const long reads = settings().pick(300l, 3000l);
    std::printf("soak readers: %ld reads of one RegTav and one VerTav\n", reads);
    {
        hosted_control reg_control;
        hosted_control ver_control;
        ASSERT_EQ(reg_control.open(library, reg_tav_class), S_OK);
        ASSERT_EQ(ver_control.open(library, ver_tav_class), S_OK);
        ASSERT_EQ(reg_control.as<_RegTav>()->Create(), S_OK);
        ASSERT_EQ(ver_control.as<_VerTav>()->Create(), S_OK);
        const auto read_both = [&](long count, auto read) {
            for (long i = 0; i < count; ++i) {
                note_progress("soak readers", i);
                failures.check(read(reg_control) && read(ver_control), i, "a read fails");
                if (i % 64 == 0) pump_messages();
            }
        };
        read_both(100, read_aloud);
        read_both(100, hand_over_the_systems_object);
        const resource_figures baseline = figures();
        print_figures("after the first 100", baseline);
        read_both(reads, read_aloud);
        const resource_figures read = figures();
        print_figures("after the reads", read);
        read_both(reads, hand_over_the_systems_object);
        const resource_figures handed = figures();
        print_figures("after as many hand-overs", handed);

        // The reads' figures less what as many of the system's hand-overs added.
        const auto less_the_systems = [](size_t before, size_t after_reads, size_t after_hand_overs) {
            const size_t reads_added = after_reads > before ? after_reads - before : 0;
            const size_t system_added = after_hand_overs > after_reads ? after_hand_overs - after_reads : 0;
            return before + (reads_added > system_added ? reads_added - system_added : 0);
        };
        resource_figures beyond = read;
        beyond.heap_bytes = less_the_systems(baseline.heap_bytes, read.heap_bytes, handed.heap_bytes);
        beyond.private_bytes = less_the_systems(baseline.private_bytes, read.private_bytes, handed.private_bytes);
        const std::string growth = growth_between(baseline, beyond);
        EXPECT_TRUE(growth.empty()) << growth;
        reg_control.close();
        ver_control.close();
    }
    EXPECT_EQ(failures.count(), 0);
    const std::string alive = still_alive(figures());
    EXPECT_TRUE(alive.empty()) << alive;
}

}  // namespace
}  // namespace tav::reliability
