#pragma once
// What a control's face answers assistive technology: for the control itself
// (child 0) and for each child of its layout (1 to n), its role, name, value,
// state and place on screen. Every answer reads the face anew. Answers throw
// hresult_error; once disconnected (the control or its window gone) each one
// fails with RPC_E_DISCONNECTED.
#include <windows.h>

#include <oaidl.h>

#include "framework/accessible_layout.h"
#include "framework/face.h"

#include <string_view>

namespace tav {

class accessible_view {
public:
    accessible_view(face& surface, const accessible_layout& layout, HWND window) noexcept
        : face_(&surface), layout_(layout), window_(window) {}

    void disconnect() noexcept { face_ = nullptr; }
    bool connected() const noexcept { return face_ != nullptr; }
    void expect_connected() const { live(); }

    HWND window() const;
    int child_count() const;
    // The child a VARIANT names: CHILDID_SELF (also for an empty or missing
    // argument) or 1 to n. Anything else is an invalid argument.
    int child_of(const VARIANT& child) const;

    LONG role(int child) const;
    LONG state(int child) const;
    std::wstring_view name(int child) const;
    // Empty when the child has no value.
    std::wstring_view value(int child) const;
    // A child's element's bounds on the face, in twips.
    const twips_rect& bounds(int child) const;
    // In screen pixels.
    RECT location(int child) const;
    // The child at a point on screen: CHILDID_SELF when none of them is
    // there, -1 when the point lies outside the control.
    int child_at(POINT screen) const;
    // Where NAVDIR_* leads from a child: its neighbour, or from the control
    // its first or last child; -1 when nowhere.
    int navigate(int from, LONG direction) const;

private:
    face& live() const;
    const accessible_child& entry(int child) const { return layout_.children[child - 1]; }
    const face_element& element(int child) const;

    face* face_;
    const accessible_layout& layout_;
    HWND window_;
};

// The child whose element a face change reports by its bounds, 0 for none.
int accessible_child_changed(face& surface, const accessible_layout& layout, const twips_rect& area) noexcept;

}  // namespace tav
