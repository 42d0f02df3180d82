#include "framework/accessibility.h"

#include "framework/accessible_object.h"
#include "framework/accessible_view.h"
#include "framework/error.h"
#include "framework/oleacc_library.h"

namespace tav {
namespace {

// EVENT_OBJECT_LIVEREGIONCHANGED, which the headers declare for newer systems only.
constexpr DWORD live_region_changed = 0x8019;

void notify(DWORD event, HWND window, int child) noexcept {
    NotifyWinEvent(event, window, OBJID_CLIENT, child);
}

}  // namespace

control_accessibility::control_accessibility(face& surface, const accessible_layout* layout) noexcept
    : face_(surface), layout_(layout) {}

control_accessibility::~control_accessibility() { disconnect(); }

LRESULT control_accessibility::answer(HWND window, WPARAM wparam, LPARAM lparam) noexcept {
    // Object ids are 32-bit and signed, whatever the width of LPARAM.
    const auto object_id = static_cast<LONG>(static_cast<DWORD>(lparam));
    if (!layout_ || object_id != OBJID_CLIENT) return DefWindowProcW(window, WM_GETOBJECT, wparam, lparam);
    LRESULT result = 0;
    guarded([&] {
        if (!object_ || object_->window() != window) {
            disconnect();
            object_ = make<accessible_object>(face_, *layout_, window);
        }
        const oleacc_library oleacc;
        result = oleacc.result_from_object(__uuidof(IAccessible), wparam, static_cast<IAccessible*>(object_.get()));
        return S_OK;
    });
    return result;
}

void control_accessibility::element_changed(HWND window, const twips_rect& area) noexcept {
    if (!window || !layout_) return;
    const int child = accessible_child_changed(face_, *layout_, area);
    if (child == 0) return;
    switch (layout_->children[child - 1].part) {
        case accessible_part::message:
            notify(EVENT_OBJECT_NAMECHANGE, window, child);
            notify(live_region_changed, window, child);
            break;
        case accessible_part::indicator:
            notify(EVENT_OBJECT_STATECHANGE, window, child);
            break;
        case accessible_part::picture:
            notify(EVENT_OBJECT_VALUECHANGE, window, child);
            break;
    }
}

void control_accessibility::disconnect() noexcept {
    if (auto object = std::move(object_)) object->disconnect();
}

}  // namespace tav
