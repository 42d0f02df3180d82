#pragma once
// Twips (1/1440 inch) and the screen's twips per pixel. The factors are read
// anew at every call: the screen's resolution can change under a running host.
#include <windows.h>

namespace tav {

struct twips_per_pixel {
    float x;
    float y;
};

// 1440 / the screen's logical pixels per inch, horizontally and vertically.
float twips_per_pixel_x() noexcept;
float twips_per_pixel_y() noexcept;
twips_per_pixel screen_twips_per_pixel() noexcept;
// Frees the display context the reads keep; the next read makes a new one.
// For the module's unloading.
void release_screen_context() noexcept;

// Test seam: makes every later read return these factors (0 included), for
// the whole process, until cleared. The screen itself is not touched.
void override_twips_per_pixel(float x, float y) noexcept;
void clear_twips_per_pixel_override() noexcept;

// For drawing only: the pixel at `twips` with factor `per_pixel`, rounded.
// A factor that cannot scale (zero, negative, not finite) draws as 15.
int twips_to_pixels(float twips, float per_pixel) noexcept;

// Physical units: twips to HIMETRIC (1/100 mm), rounded.
long twips_to_himetric(float twips) noexcept;

}  // namespace tav
