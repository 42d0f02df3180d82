#include "framework/accessible_view.h"

#include <oleacc.h>

#include "framework/error.h"
#include "framework/twips.h"

namespace tav {
namespace {

constexpr std::wstring_view picture_shown = L"Picture shown";
constexpr std::wstring_view no_picture = L"No picture";
constexpr std::wstring_view good_sample = L"Good sample";
constexpr std::wstring_view no_good_sample = L"No good sample yet";

[[noreturn]] void invalid_argument() { throw hresult_error{E_INVALIDARG}; }

bool same(const twips_rect& a, const twips_rect& b) noexcept {
    return a.left == b.left && a.top == b.top && a.width == b.width && a.height == b.height;
}

}  // namespace

face& accessible_view::live() const {
    if (!face_) throw hresult_error{RPC_E_DISCONNECTED};
    return *face_;
}

HWND accessible_view::window() const {
    live();
    return window_;
}

int accessible_view::child_count() const {
    live();
    return static_cast<int>(layout_.children.size());
}

int accessible_view::child_of(const VARIANT& child) const {
    const int count = child_count();
    const VARIANT* v = &child;
    if (V_VT(v) == (VT_BYREF | VT_VARIANT) && V_VARIANTREF(v)) v = V_VARIANTREF(v);
    LONG id = 0;
    switch (V_VT(v)) {
        case VT_EMPTY:
            return CHILDID_SELF;
        case VT_ERROR:  // an optional argument left out, as late-bound callers leave it
            if (V_ERROR(v) != DISP_E_PARAMNOTFOUND) invalid_argument();
            return CHILDID_SELF;
        case VT_I4:
            id = V_I4(v);
            break;
        case VT_INT:
            id = V_INT(v);
            break;
        case VT_I2:
            id = V_I2(v);
            break;
        default:
            invalid_argument();
    }
    if (id < CHILDID_SELF || id > count) invalid_argument();
    return static_cast<int>(id);
}

const face_element& accessible_view::element(int child) const {
    const accessible_child& c = entry(child);
    face& surface = live();
    switch (c.part) {
        case accessible_part::picture:
            return surface.picture(c.element, c.index);
        case accessible_part::indicator:
            return surface.shape(c.element, c.index);
        case accessible_part::message:
            break;
    }
    return surface.label(c.element, c.index);
}

LONG accessible_view::role(int child) const {
    live();
    if (child == CHILDID_SELF) return ROLE_SYSTEM_GROUPING;
    switch (entry(child).part) {
        case accessible_part::picture:
            return ROLE_SYSTEM_GRAPHIC;
        case accessible_part::indicator:
            return ROLE_SYSTEM_INDICATOR;
        case accessible_part::message:
            break;
    }
    return ROLE_SYSTEM_STATICTEXT;
}

LONG accessible_view::state(int child) const {
    face& surface = live();
    const bool shown = IsWindowVisible(window_) != FALSE;
    if (child == CHILDID_SELF) {
        LONG state = STATE_SYSTEM_FOCUSABLE;
        if (GetFocus() == window_) state |= STATE_SYSTEM_FOCUSED;
        if (!shown) state |= STATE_SYSTEM_INVISIBLE;
        return state;
    }
    LONG state = STATE_SYSTEM_READONLY;
    if (!shown) state |= STATE_SYSTEM_INVISIBLE;
    const accessible_child& c = entry(child);
    if (c.part == accessible_part::indicator) {
        const face_shape& indicator = surface.shape(c.element, c.index);
        if (!indicator.visible()) state |= STATE_SYSTEM_INVISIBLE;
        if (indicator.fill_colour() == c.good_fill) state |= STATE_SYSTEM_CHECKED;
    }
    // A control made smaller than its face cuts the rest off.
    RECT client{};
    GetClientRect(window_, &client);
    const RECT area = to_pixels(element(child).bounds(), {0, 0}, screen_twips_per_pixel());
    RECT common{};
    if (!IntersectRect(&common, &area, &client)) state |= STATE_SYSTEM_OFFSCREEN;
    return state;
}

std::wstring_view accessible_view::name(int child) const {
    face& surface = live();
    if (child == CHILDID_SELF) return layout_.name;
    const accessible_child& c = entry(child);
    if (c.part == accessible_part::message) return surface.label(c.element, c.index).text();
    return c.name;
}

std::wstring_view accessible_view::value(int child) const {
    face& surface = live();
    if (child == CHILDID_SELF) return {};
    const accessible_child& c = entry(child);
    switch (c.part) {
        case accessible_part::picture:
            return surface.picture(c.element, c.index).picture() ? picture_shown : no_picture;
        case accessible_part::indicator:
            return surface.shape(c.element, c.index).fill_colour() == c.good_fill ? good_sample : no_good_sample;
        case accessible_part::message:
            break;
    }
    return {};
}

const twips_rect& accessible_view::bounds(int child) const { return element(child).bounds(); }

RECT accessible_view::location(int child) const {
    live();
    RECT area{};
    if (child == CHILDID_SELF) {
        if (!GetClientRect(window_, &area)) throw hresult_error{HRESULT_FROM_WIN32(GetLastError())};
    } else {
        area = to_pixels(element(child).bounds(), {0, 0}, screen_twips_per_pixel());
    }
    MapWindowPoints(window_, nullptr, reinterpret_cast<POINT*>(&area), 2);
    return area;
}

int accessible_view::child_at(POINT screen) const {
    const int count = child_count();
    const RECT control = location(CHILDID_SELF);
    if (!PtInRect(&control, screen)) return -1;
    for (int child = 1; child <= count; ++child) {
        if (state(child) & STATE_SYSTEM_INVISIBLE) continue;
        const RECT area = location(child);
        if (PtInRect(&area, screen)) return child;
    }
    return CHILDID_SELF;
}

int accessible_view::navigate(int from, LONG direction) const {
    const int count = child_count();
    if (direction < NAVDIR_UP || direction > NAVDIR_LASTCHILD) invalid_argument();
    if (from == CHILDID_SELF) {
        if (count == 0) return -1;
        if (direction == NAVDIR_FIRSTCHILD) return 1;
        if (direction == NAVDIR_LASTCHILD) return count;
        return -1;  // the control's neighbours are its window's to tell
    }
    if (direction == NAVDIR_NEXT) return from < count ? from + 1 : -1;
    if (direction == NAVDIR_PREVIOUS) return from > 1 ? from - 1 : -1;
    return -1;
}

int accessible_child_changed(face& surface, const accessible_layout& layout, const twips_rect& area) noexcept {
    int found = 0;
    guarded([&] {
        accessible_view view(surface, layout, nullptr);
        for (int child = 1; child <= view.child_count() && !found; ++child)
            if (same(view.bounds(child), area)) found = child;
        return S_OK;
    });
    return found;
}

}  // namespace tav
