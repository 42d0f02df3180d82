// How a face looks: the surface in the button-face colour, each picture box
// with a sunken border and its picture stretched over the inside, each visible
// circle filled solid with a thin black outline, each label in the default GUI
// font, black, on the surface.
#include "framework/face.h"

#include "framework/gdi.h"

#include <olectl.h>

namespace tav {
namespace {

bool contains(const RECT& outer, const RECT& inner) noexcept {
    return inner.left >= outer.left && inner.top >= outer.top && inner.right <= outer.right &&
           inner.bottom <= outer.bottom;
}

// On the surface as face::draw has just filled it: boxes do not overlap, so
// nothing else has been drawn in the box's area. `visible` is the DC's clip box.
void draw_picture_box(HDC dc, const face_picture& box, RECT area, const RECT& visible) noexcept {
    RECT inside = area;
    InflateRect(&inside, -picture_box_edge, -picture_box_edge);
    // A new picture repaints only the inside: none of the border would show.
    if (!contains(inside, visible)) DrawEdge(dc, &area, EDGE_SUNKEN, BF_RECT);
    area = inside;
    if (!box.picture()) return;
    com_ptr<IPicture> picture;
    if (FAILED(box.picture()->QueryInterface(IID_IPicture, picture.put_void()))) return;
    OLE_XSIZE_HIMETRIC width = 0;
    OLE_YSIZE_HIMETRIC height = 0;
    if (FAILED(picture->get_Width(&width)) || FAILED(picture->get_Height(&height))) return;
    const saved_dc_state state(dc);
    IntersectClipRect(dc, area.left, area.top, area.right, area.bottom);
    // HIMETRIC runs upwards: the source starts at the picture's bottom edge.
    picture->Render(dc, area.left, area.top, area.right - area.left, area.bottom - area.top, 0, height, width,
                    -height, nullptr);
}

void draw_shape(HDC dc, const face_shape& shape, const RECT& area) noexcept {
    if (!shape.visible()) return;
    unique_brush brush(CreateSolidBrush(shape.fill_colour()));
    unique_pen pen(CreatePen(PS_SOLID, 1, RGB(0, 0, 0)));
    const selection with_brush(dc, brush.get());
    const selection with_pen(dc, pen.get());
    Ellipse(dc, area.left, area.top, area.right, area.bottom);
}

void draw_label(HDC dc, const face_label& label, RECT area) noexcept {
    const selection with_font(dc, GetStockObject(DEFAULT_GUI_FONT));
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

void face::draw(HDC dc, POINT origin, const RECT& clip, twips_per_pixel scale) const noexcept {
    if (!dc) return;
    const saved_dc_state state(dc);
    IntersectClipRect(dc, clip.left, clip.top, clip.right, clip.bottom);
    // The system's own brush of the colour: none made and freed at every paint.
    FillRect(dc, &clip, GetSysColorBrush(COLOR_BTNFACE));
    // A repaint of one element's area skips the others: nothing of theirs would show.
    RECT visible{};
    if (GetClipBox(dc, &visible) == NULLREGION) return;
    const auto shows = [&](const face_element& e, RECT& area) {
        area = to_pixels(e.bounds(), origin, scale);
        RECT common{};
        return IntersectRect(&common, &area, &visible) != FALSE;
    };
    RECT area{};
    for (const auto& box : pictures_)
        if (shows(*box, area)) draw_picture_box(dc, *box, area, visible);
    for (const auto& shape : shapes_)
        if (shows(*shape, area)) draw_shape(dc, *shape, area);
    for (const auto& label : labels_)
        if (shows(*label, area)) draw_label(dc, *label, area);
}

}  // namespace tav
