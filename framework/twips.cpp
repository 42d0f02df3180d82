#include "framework/twips.h"

#include <atomic>
#include <cmath>

namespace tav {
namespace {

std::atomic<bool> overridden{false};
std::atomic<float> override_x{15.0f};
std::atomic<float> override_y{15.0f};

float factor_of(int dpi) noexcept { return dpi > 0 ? 1440.0f / static_cast<float>(dpi) : 15.0f; }

float screen_factor(int axis) noexcept {
    HDC screen = GetDC(nullptr);
    const int dpi = screen ? GetDeviceCaps(screen, axis) : 0;
    if (screen) ReleaseDC(nullptr, screen);
    return factor_of(dpi);
}

}  // namespace

float twips_per_pixel_x() noexcept {
    return overridden.load() ? override_x.load() : screen_factor(LOGPIXELSX);
}

float twips_per_pixel_y() noexcept {
    return overridden.load() ? override_y.load() : screen_factor(LOGPIXELSY);
}

twips_per_pixel screen_twips_per_pixel() noexcept {
    if (overridden.load()) return {override_x.load(), override_y.load()};
    // One screen DC for both axes: every paint asks.
    HDC screen = GetDC(nullptr);
    const int x = screen ? GetDeviceCaps(screen, LOGPIXELSX) : 0;
    const int y = screen ? GetDeviceCaps(screen, LOGPIXELSY) : 0;
    if (screen) ReleaseDC(nullptr, screen);
    return {factor_of(x), factor_of(y)};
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
