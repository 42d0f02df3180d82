#include "framework/twips.h"

#include <atomic>
#include <cmath>

namespace tav {
namespace {

std::atomic<bool> overridden{false};
std::atomic<float> override_x{15.0f};
std::atomic<float> override_y{15.0f};

float factor_of(int dpi) noexcept { return dpi > 0 ? 1440.0f / static_cast<float>(dpi) : 15.0f; }

// The screen's resolution is read through one information context on the
// display, made at the first read and kept until the module is unloaded: a
// screen DC (GetDC of the desktop) per read costs Wine far more than
// GetDeviceCaps of a kept context (BENCHMARKS.md, "What a sample's repaint
// still cost"), and every sample reads both axes and every paint reads them
// again. The context answers the same resolution as a screen DC.
std::atomic<HDC> screen_context{nullptr};

HDC screen() noexcept {
    if (HDC kept = screen_context.load(std::memory_order_acquire)) return kept;
    HDC made = CreateICW(L"DISPLAY", nullptr, nullptr, nullptr);
    if (!made) return nullptr;
    HDC expected = nullptr;
    if (screen_context.compare_exchange_strong(expected, made, std::memory_order_acq_rel)) return made;
    DeleteDC(made);  // another thread kept its own first
    return expected;
}

int screen_caps(int index) noexcept {
    HDC context = screen();
    return context ? GetDeviceCaps(context, index) : 0;
}

float screen_factor(int axis) noexcept { return factor_of(screen_caps(axis)); }

}  // namespace

float twips_per_pixel_x() noexcept {
    return overridden.load() ? override_x.load() : screen_factor(LOGPIXELSX);
}

float twips_per_pixel_y() noexcept {
    return overridden.load() ? override_y.load() : screen_factor(LOGPIXELSY);
}

twips_per_pixel screen_twips_per_pixel() noexcept {
    if (overridden.load()) return {override_x.load(), override_y.load()};
    return {screen_factor(LOGPIXELSX), screen_factor(LOGPIXELSY)};
}

void release_screen_context() noexcept {
    if (HDC kept = screen_context.exchange(nullptr)) DeleteDC(kept);
}

void override_twips_per_pixel(float x, float y) noexcept {
    override_x.store(x);
    override_y.store(y);
    overridden.store(true);
}

void clear_twips_per_pixel_override() noexcept { overridden.store(false); }

int twips_to_pixels(float twips, float per_pixel) noexcept {
    if (!(per_pixel > 0.0f) || !std::isfinite(per_pixel)) per_pixel = 15.0f;
    const float pixels = twips / per_pixel;
    if (!std::isfinite(pixels)) return 0;
    constexpr float limit = 1.0e7f;  // far beyond any screen; keeps lround defined
    return static_cast<int>(std::lround(pixels < -limit ? -limit : pixels > limit ? limit : pixels));
}

long twips_to_himetric(float twips) noexcept { return std::lround(static_cast<double>(twips) * 2540.0 / 1440.0); }

}  // namespace tav
