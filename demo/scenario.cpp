#include "demo/scenario.h"

#include "demo/atl_container.h"
#include "demo/com.h"
#include "demo/console.h"
#include "demo/demo_window.h"
#include "demo/done_sink.h"
#include "demo/face_points.h"
#include "demo/message_pump.h"
#include "demo/screenshot.h"
#include "demo/screenshot_checks.h"
#include "demo/simulator_controller.h"

#include <tavlayer.h>

#include <cstdio>
#include <string>
#include <string_view>

namespace tav::demo {
namespace {

// The simulated reader's fingers: the one enrolled and another one.
constexpr long enrolled_finger = 7;
constexpr long other_finger = 3;
constexpr wchar_t simulated_serial[] = L"{6A3C0E52-95C1-4B1F-9A0D-3E1D2C7B8F41}";

// A BSTR passed by reference: the callee may replace it; whatever the slot
// holds at the end is freed here.
class bstr_in_out {
public:
    explicit bstr_in_out(std::wstring_view text) : s_(unique_bstr(text).detach()) {}
    bstr_in_out(const bstr_in_out&) = delete;
    bstr_in_out& operator=(const bstr_in_out&) = delete;
    ~bstr_in_out() { SysFreeString(s_); }
    BSTR* slot() noexcept { return &s_; }

private:
    BSTR s_;
};

std::wstring decimal(double value) {
    wchar_t text[32];
    std::swprintf(text, 32, L"%.2f", value);
    return text;
}

RECT box_of(POINT top_left, POINT bottom_right) noexcept { return {top_left.x, top_left.y, bottom_right.x, bottom_right.y}; }

class scenario {
public:
    explicit scenario(const options& settings) : settings_(settings), checks_(settings.out + L"\\checks.txt") {}
    scenario(const scenario&) = delete;
    scenario& operator=(const scenario&) = delete;

    int run() {
        const bool ready = stage(true, [&] {
            if (!set_up()) return false;
            list_readers();
            return true;
        });
        // Without the simulator there is no poor first sample to show.
        const bool sampled = reader_ ? stage(ready, [&] { return first_sample(); }) : ready;
        const bool enrolled = stage(sampled, [&] { return enrol(); });
        stage(enrolled, [&] {
            verify(L"the same finger", L"3-same-finger", enrolled_finger, true);
            return true;
        });
        stage(enrolled, [&] {
            verify(L"another finger", L"4-other-finger", other_finger, false);
            return true;
        });
        stage(true, [&] {
            tear_down();
            if (!checks_.save()) fail(L"the screenshot checks cannot be written to " + settings_.out);
            return true;
        });
        say(failures_ == 0 ? L"Every stage behaved." : L"Stages that did not behave: " + std::to_wstring(failures_) + L".");
        say(L"stage checks: " + std::to_wstring(stages_passed_) + L" passed, " + std::to_wstring(stages_failed_) +
            L" failed");
        return failures_;
    }

private:
    bool set_up() {
        reader_ = simulator_controller::find();
        if (reader_) {
            say(L"The simulated SDK's controller is registered: its reader plays the samples, with a pause of " +
                std::to_wstring(settings_.pause_ms) + L" ms before each event.");
            if (failed(reader_.reset(), L"resetting the simulated reader") ||
                failed(reader_.add_reader(simulated_serial), L"attaching the simulated reader") ||
                failed(reader_.autoplay_pause(settings_.pause_ms), L"setting the reader's pause"))
                return false;
        } else {
            say(L"No simulator controller: this demo waits for a real finger on a real reader.");
        }
        if (!window_.create()) return fail(L"the demo window cannot be created");
        if (failed(host_control(window_.enrol_host(), L"tavlayer.RegTav", enrol_host_), L"embedding RegTav") ||
            failed(host_control(window_.verify_host(), L"tavlayer.VerTav", verify_host_), L"embedding VerTav"))
            return false;
        if (failed(enrol_host_.control->QueryInterface(IID__RegTav, reg_.put_void()), L"asking RegTav for _RegTav") ||
            failed(verify_host_.control->QueryInterface(IID__VerTav, ver_.put_void()), L"asking VerTav for _VerTav"))
            return false;
        reg_done_ = com_ptr<done_sink>::attach(new done_sink(DIID___RegTav));
        ver_done_ = com_ptr<done_sink>::attach(new done_sink(DIID___VerTav));
        if (failed(reg_events_.connect(reg_.get(), DIID___RegTav, reg_done_.get()), L"connecting to RegTav's Done") ||
            failed(ver_events_.connect(ver_.get(), DIID___VerTav, ver_done_.get()), L"connecting to VerTav's Done"))
            return false;
        say(L"RegTav and VerTav are embedded side by side in the ActiveX container of atl.dll.");
        window_.set_status(L"Ready.");
        pump_for(100);
        return true;
    }

    void list_readers() {
        unique_bstr serials;
        if (failed(reg_->GetDeviceSerial(serials.put()), L"GetDeviceSerial")) return;
        say(serials.empty() ? L"GetDeviceSerial: no reader is attached."
                            : L"GetDeviceSerial: the attached readers are " + std::wstring(serials.view()) + L".");
    }

    // The first sample of the enrollment, a poor one: its picture lands in the
    // first box, its message in the label, and the first indicator stays red.
    bool first_sample() {
        say(L"");
        say(L"Enrollment. The reader delivers a first sample, too dark to use.");
        if (failed(reader_.autoplay(L"q3"), L"preparing the reader") || failed(reg_->Create(), L"RegTav.Create") ||
            failed(reg_->Run(), L"RegTav.Run"))
            return false;
        if (!wait_for_reader(2)) return fail(L"the first sample did not arrive");
        if (reg_done_->count() != 0) fail(L"RegTav raised Done after a single sample");
        window_.set_status(L"Enrolling: the first sample was too dark; the first indicator stays red.");
        if (!take_screenshot(L"1-first-sample")) return false;
        expect_colour(centre(window_, reg_tav_dot(0), true), red, L"RegTav dot 0 red after a poor sample");
        for (int i = 1; i < 4; ++i)
            expect_colour(centre(window_, reg_tav_dot(i), true), GetSysColor(COLOR_BTNFACE),
                          L"RegTav dot " + std::to_wstring(i) + L" hidden");
        expect_text(box(window_, reg_tav_label, true), L"Too dark", L"RegTav label says Too dark");
        say(L"The picture is in the first box, the label says why it is not good, and the first indicator is red.");
        return true;
    }

    bool enrol() {
        const int before = reg_done_->count();
        if (reader_) {
            say(L"The reader goes on: a good sample, a low-contrast one, a good one, one without enough features, "
                L"then two good ones.");
            if (failed(reader_.autoplay(L"q0 q5 q0 q6 q0 q0 done:" + std::to_wstring(enrolled_finger)),
                       L"preparing the reader") ||
                failed(reg_->Run(), L"RegTav.Run"))
                return false;
        } else {
            say(L"");
            say(L"Enrollment. Put the finger to enrol on the reader, and again, until four indicators are green.");
            if (failed(reg_->Create(), L"RegTav.Create") || failed(reg_->Run(), L"RegTav.Run")) return false;
        }
        if (!wait_for_done(*reg_done_.get(), before, 14)) return fail(L"RegTav raised no Done: the enrollment did not end");
        if (reader_) wait_for_reader(1);
        unique_bstr text;
        if (failed(reg_->GetTemplate(text.put()), L"RegTav.GetTemplate")) return false;
        template_text_ = text.view();
        say(L"RegTav raised Done. GetTemplate hands out this TemplateText (" + std::to_wstring(template_text_.size()) +
            L" characters, " + std::to_wstring(template_text_.size() / 2) + L" bytes):");
        say(template_text_);
        if (template_text_.empty()) return fail(L"the template text is empty");
        if (template_text_.find_first_not_of(L"0123456789ABCDEF") != std::wstring::npos || template_text_.size() % 2)
            fail(L"the template text is not two upper-case hexadecimal digits per byte");
        if (reader_) {
            std::wstring expected;
            if (failed(reader_.template_hex(enrolled_finger, expected), L"asking the reader for its template"))
                return false;
            if (template_text_ != expected) return fail(L"the template text is not the one the reader built");
            say(L"It is exactly the template that the reader built, byte for byte.");
        }
        window_.set_status(L"Enrolled: four good samples; TemplateText of " + std::to_wstring(template_text_.size()) +
                           L" characters.");
        if (!take_screenshot(L"2-enrolled")) return false;
        for (int i = 0; i < 4; ++i)
            expect_colour(centre(window_, reg_tav_dot(i), true), green,
                          L"RegTav dot " + std::to_wstring(i) + L" green after the enrollment");
        expect_text(box(window_, reg_tav_label, true), L"Good Quality", L"RegTav label says Good Quality");
        say(L"All four indicators are green.");
        return true;
    }

    void verify(std::wstring_view who, std::wstring_view shot, long finger, bool same) {
        say(L"");
        say(L"Verification with " + std::wstring(who) + L".");
        const int before = ver_done_->count();
        if (reader_) {
            const std::wstring script = (same ? L"q2 q0 done:" : L"q0 done:") + std::to_wstring(finger);
            if (failed(reader_.autoplay(script), L"preparing the reader")) return;
            say(same ? L"The reader delivers a sample too light to use, then a good one of the enrolled finger."
                     : L"The reader delivers a good sample of a finger that was never enrolled.");
        } else {
            say(L"Put " + std::wstring(who) + L" on the reader.");
        }
        if (failed(ver_->Create(), L"VerTav.Create") || failed(ver_->Run(), L"VerTav.Run")) return;
        if (!wait_for_done(*ver_done_.get(), before, 4)) {
            fail(L"VerTav raised no Done: no finger was captured");
            return;
        }
        if (reader_) wait_for_reader(1);
        bstr_in_out stored(template_text_);
        double score = -1.0;
        double level = settings_.level;
        LONG verdict = -1;
        if (failed(ver_->Compare(stored.slot(), &score, &level, &verdict), L"VerTav.Compare")) return;
        LONG repeated = -1;
        if (failed(ver_->Results(&repeated), L"VerTav.Results")) return;
        const std::wstring outcome = (verdict == 1 ? L"match" : L"no match") + std::wstring(L", score ") +
                                     decimal(score) + L" at security level " + decimal(settings_.level);
        say(L"VerTav raised Done. Compare with the stored TemplateText says: " + outcome + L".");
        window_.set_status(L"Verified " + std::wstring(who) + L": " + outcome + L".");
        if (verdict != (same ? 1 : 0)) fail(same ? L"the enrolled finger was not recognised" : L"another finger was accepted");
        if (repeated != verdict) fail(L"Results does not repeat the verdict of Compare");
        if (!take_screenshot(shot)) return;
        expect_colour(centre(window_, ver_tav_dot, false), green, L"VerTav dot green after a good sample");
        expect_text(box(window_, ver_tav_label, false), L"Good Quality", L"VerTav label says Good Quality");
        for (int i = 0; i < 4; ++i)
            expect_colour(centre(window_, reg_tav_dot(i), true), green,
                          L"RegTav dot " + std::to_wstring(i) + L" still green");
    }

    void tear_down() {
        if (reg_) reg_->Remove();
        if (ver_) ver_->Remove();
        reg_events_.disconnect();
        ver_events_.disconnect();
        window_.destroy();  // the container closes and lets go of both controls
        pump_for(50);
        reg_.reset();
        ver_.reset();
        enrol_host_ = {};
        verify_host_ = {};
        if (!reader_) return;
        long alive = -1;
        if (failed(reader_.live_objects(alive), L"counting the SDK objects still alive")) return;
        if (alive != 0) fail(std::to_wstring(alive) + L" SDK objects are still alive after both controls went");
        else say(L"Both controls are gone, and with them every SDK object they made.");
        reader_.autoplay(L"");
    }

    // Waits for the sink's next Done; `steps` events of the reader come first.
    bool wait_for_done(const done_sink& sink, int before, int steps) {
        return pump_until([&] { return window_.closed() || sink.count() > before; }, stage_timeout(steps)) &&
               !window_.closed();
    }

    // Waits until the simulated reader has delivered everything it was given.
    bool wait_for_reader(int steps) {
        return pump_until(
                   [&] {
                       bool playing = true;
                       return window_.closed() || (SUCCEEDED(reader_.playing(playing)) && !playing);
                   },
                   stage_timeout(steps)) &&
               !window_.closed();
    }

    DWORD stage_timeout(int steps) const noexcept {
        if (settings_.timeout_s > 0) return static_cast<DWORD>(settings_.timeout_s) * 1000u;
        if (!reader_) return 120000u;
        return static_cast<DWORD>(settings_.pause_ms * (steps + 2) + 20000);
    }

    bool take_screenshot(std::wstring_view name) {
        pump_for(50);
        const std::wstring file = std::wstring(name) + L".bmp";
        if (failed(shot_.take(window_.frame()), L"taking the screenshot " + file) ||
            failed(shot_.save_bmp(settings_.out + L"\\" + file), L"saving the screenshot " + file))
            return false;
        checks_.shot(file);
        return true;
    }

    // What the screenshot just taken must show.
    void expect_colour(POINT at, COLORREF colour, const std::wstring& what) {
        const std::wstring problem = checks_.pixel(shot_, at, colour, what);
        if (!problem.empty()) fail(problem);
    }
    void expect_text(RECT box, std::wstring_view message, const std::wstring& what) {
        const std::wstring problem = checks_.text(shot_, box, message, what);
        if (!problem.empty()) fail(problem);
    }

    static POINT centre(const demo_window& window, const twips_box& b, bool on_reg_tav) noexcept {
        const float x = b.left + b.width / 2.0f;
        const float y = b.top + b.height / 2.0f;
        return on_reg_tav ? window.enrol_point(x, y) : window.verify_point(x, y);
    }

    static RECT box(const demo_window& window, const twips_box& b, bool on_reg_tav) noexcept {
        if (on_reg_tav)
            return box_of(window.enrol_point(b.left, b.top), window.enrol_point(b.left + b.width, b.top + b.height));
        return box_of(window.verify_point(b.left, b.top), window.verify_point(b.left + b.width, b.top + b.height));
    }

    // One stage of the scenario, counted once: passed when it went on and
    // nothing in it failed; a stage never reached counts as failed.
    template <class Body>
    bool stage(bool reached, Body&& body) {
        if (!reached) {
            ++stages_failed_;
            return false;
        }
        const int before = failures_;
        const bool went_on = body();
        ++(went_on && failures_ == before ? stages_passed_ : stages_failed_);
        return went_on;
    }

    bool fail(const std::wstring& what) {
        ++failures_;
        say(L"NOT AS EXPECTED: " + what + L".");
        return false;
    }

    // True (and counted) when hr is a failure.
    bool failed(HRESULT hr, std::wstring_view what) {
        if (SUCCEEDED(hr)) return false;
        fail(std::wstring(what) + L" failed with " + describe_failure(hr));
        return true;
    }

    const options& settings_;
    simulator_controller reader_;
    demo_window window_;
    hosted_control enrol_host_;
    hosted_control verify_host_;
    com_ptr<_RegTav> reg_;
    com_ptr<_VerTav> ver_;
    com_ptr<done_sink> reg_done_;
    com_ptr<done_sink> ver_done_;
    event_connection reg_events_;
    event_connection ver_events_;
    screenshot shot_;
    screenshot_checks checks_;
    std::wstring template_text_;
    int failures_ = 0;
    int stages_passed_ = 0;
    int stages_failed_ = 0;
};

}  // namespace

int run_scenario(const options& settings) {
    scenario demo(settings);
    return demo.run();
}

}  // namespace tav::demo
