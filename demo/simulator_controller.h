#pragma once
// The simulated SDK's controller, found by its ProgID and called late-bound.
// A machine with the real SDK has none: then every stage waits for a real
// finger on a real reader instead.
#include <windows.h>

#include <oaidl.h>

#include "demo/com.h"

#include <string>

namespace tav::demo {

class simulator_controller {
public:
    // Empty when no controller is registered.
    static simulator_controller find() noexcept;

    explicit operator bool() const noexcept { return static_cast<bool>(controller_); }

    HRESULT reset() noexcept;
    HRESULT add_reader(const std::wstring& serial) noexcept;
    // The pause before each event the simulated reader delivers.
    HRESULT autoplay_pause(long milliseconds) noexcept;
    // What the simulated reader delivers after the next start call (see AutoPlay).
    HRESULT autoplay(const std::wstring& script) noexcept;
    HRESULT playing(bool& playing) noexcept;
    // The TemplateText that a template of this finger exports.
    HRESULT template_hex(long finger, std::wstring& hex) noexcept;
    HRESULT live_objects(long& count) noexcept;

private:
    com_ptr<IDispatch> controller_;
};

}  // namespace tav::demo
