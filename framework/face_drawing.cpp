// How a face looks: the surface in the button-face colour, each picture box
// with a sunken border and its picture stretched over the inside, each visible
// circle filled solid with a thin black outline, each label in the default GUI
// font, black, on the surface.
#include "framework/face.h"

#include "framework/gdi.h"
#include "framework/picture_rendering.h"

#include <olectl.h>

#include <cmath>
#include <utility>

namespace tav {
namespace {

bool contains(const RECT& outer, const RECT& inner) noexcept {
    return inner.left >= outer.left && inner.top >= outer.top && inner.right <= outer.right &&
           inner.bottom <= outer.bottom;
}

// How many of the DC's units a line one screen pixel wide takes.
int line_width(float zoom) noexcept {
    const long width = std::lround(zoom);
    return width < 1 ? 1 : static_cast<int>(width);
}

void fill(HDC dc, LONG left, LONG top, LONG right, LONG bottom, int colour) noexcept {
    const RECT band{left, top, right, bottom};
    FillRect(dc, &band, GetSysColorBrush(colour));
}

// The sunken border with lines `width` units wide: the system's own edge at
// one unit, the same two lines as bands of its colours when larger. The lower
// and right bands cover the corners they share, as the system's edge does.
void draw_sunken_border(HDC dc, RECT area, int width) noexcept {
    if (width == 1) {
        DrawEdge(dc, &area, EDGE_SUNKEN, BF_RECT);
        return;
    }
    for (const auto& [upper_left, lower_right] : {std::pair{COLOR_BTNSHADOW, COLOR_BTNHIGHLIGHT},
                                                 std::pair{COLOR_3DDKSHADOW, COLOR_3DLIGHT}}) {
        const RECT& r = area;
        fill(dc, r.left, r.top, r.right, r.top + width, upper_left);
        fill(dc, r.left, r.top, r.left + width, r.bottom, upper_left);
        fill(dc, r.left, r.bottom - width, r.right, r.bottom, lower_right);
        fill(dc, r.right - width, r.top, r.right, r.bottom, lower_right);
        InflateRect(&area, -width, -width);
    }
}

// On the surface as face::draw has just filled it: boxes do not overlap, so
// nothing else has been drawn in the box's area. `visible` is the DC's clip box.
void draw_picture_box(HDC dc, const face_picture& box, RECT area, const RECT& visible, int line) noexcept {
    RECT inside = area;
    InflateRect(&inside, -picture_box_edge * line, -picture_box_edge * line);
    // A new picture repaints only the inside: none of the border would show.
    if (!contains(inside, visible)) draw_sunken_border(dc, area, line);
    area = inside;
    if (!box.picture()) return;
    com_ptr<IPicture> picture;
    if (SUCCEEDED(box.picture()->QueryInterface(IID_IPicture, picture.put_void())))
        render_picture(dc, picture.get(), area);
}

void draw_shape(HDC dc, const face_shape& shape, const RECT& area, int line) noexcept {
    if (!shape.visible()) return;
    unique_brush brush(CreateSolidBrush(shape.fill_colour()));
    // A wider outline stays inside the circle's bounds, as the thin one does.
    unique_pen pen(CreatePen(line == 1 ? PS_SOLID : PS_INSIDEFRAME, line, RGB(0, 0, 0)));
    const selection with_brush(dc, brush.get());
    const selection with_pen(dc, pen.get());
    Ellipse(dc, area.left, area.top, area.right, area.bottom);
}

// The default GUI font, or the same font `zoom` times as large.
unique_font zoomed_gui_font(float zoom) noexcept {
    if (zoom == 1.0f) return unique_font();
    LOGFONTW font{};
    if (!GetObjectW(GetStockObject(DEFAULT_GUI_FONT), sizeof font, &font)) return unique_font();
    const long height = std::lround(static_cast<float>(font.lfHeight) * zoom);
    font.lfHeight = height != 0 ? height : (font.lfHeight < 0 ? -1 : 1);
    font.lfWidth = std::lround(static_cast<float>(font.lfWidth) * zoom);
    return unique_font(CreateFontIndirectW(&font));
}

void draw_label(HDC dc, const face_label& label, RECT area, HGDIOBJ font) noexcept {
    const selection with_font(dc, font);
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, RGB(0, 0, 0));
    const std::wstring_view text = label.text();
    DrawTextW(dc, text.data(), static_cast<int>(text.size()), &area, DT_LEFT | DT_TOP | DT_WORDBREAK | DT_NOPREFIX);
}

}  // namespace

RECT to_pixels(const twips_rect& r, POINT origin, twips_per_pixel scale) noexcept {
    return {origin.x + twips_to_pixels(r.left, scale.x), origin.y + twips_to_pixels(r.top, scale.y),
            origin.x + twips_to_pixels(r.left + r.width, scale.x), origin.y + twips_to_pixels(r.top + r.height, scale.y)};
}

void face::draw(HDC dc, POINT origin, const RECT& clip, twips_per_pixel scale, float zoom) const noexcept {
    if (!dc) return;
    const saved_dc_state state(dc);
    IntersectClipRect(dc, clip.left, clip.top, clip.right, clip.bottom);
    // The system's own brush of the colour: none made and freed at every paint.
    FillRect(dc, &clip, GetSysColorBrush(COLOR_BTNFACE));
    // A repaint of one element's area skips the others: nothing of theirs would
    // show. A DC that keeps no clipping of its own (an old-style metafile's)
    // shows the whole of clip.
    RECT visible = clip;
    const int region = GetClipBox(dc, &visible);
    if (region == NULLREGION) return;
    if (region == ERROR) visible = clip;
    const auto shows = [&](const face_element& e, RECT& area) {
        area = to_pixels(e.bounds(), origin, scale);
        RECT common{};
        return IntersectRect(&common, &area, &visible) != FALSE;
    };
    const int line = line_width(zoom);
    RECT area{};
    for (const auto& box : pictures_)
        if (shows(*box, area)) draw_picture_box(dc, *box, area, visible, line);
    for (const auto& shape : shapes_)
        if (shows(*shape, area)) draw_shape(dc, *shape, area, line);
    const unique_font font = zoomed_gui_font(zoom);
    for (const auto& label : labels_)
        if (shows(*label, area)) draw_label(dc, *label, area, font ? font.get() : GetStockObject(DEFAULT_GUI_FONT));
}

}  // namespace tav
