#pragma once
// A strict container site: it answers what an in-place host answers, records
// every call in order, and gives the control a visible parent window. A call
// the test has not declared with expect() fails the test, so a control that
// starts asking its container something new is noticed.
#include "framework/implements.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

namespace tav::testing {

class fake_site final : public implements<fake_site, unguarded<IOleClientSite, IOleInPlaceSite>> {
public:
    fake_site() {
        parent_ = CreateWindowExW(0, L"STATIC", L"host", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 800, 600, nullptr,
                                  nullptr, nullptr, nullptr);
    }
    ~fake_site() override { DestroyWindow(parent_); }

    HWND parent() const noexcept { return parent_; }
    std::vector<std::string> calls;
    // Calls the control may make from now on, in any order and any number of times.
    void expect(std::initializer_list<std::string_view> more) { allowed_.insert(allowed_.end(), more); }
    RECT position{10, 20, 10 + 546, 20 + 251};
    HRESULT can_activate = S_OK;

    // IOleClientSite
    STDMETHODIMP SaveObject() noexcept override { return log("SaveObject", E_NOTIMPL); }
    STDMETHODIMP GetMoniker(DWORD, DWORD, IMoniker** out) noexcept override {
        *out = nullptr;
        return log("GetMoniker", E_NOTIMPL);
    }
    STDMETHODIMP GetContainer(IOleContainer** out) noexcept override {
        *out = nullptr;
        return log("GetContainer", E_NOINTERFACE);
    }
    STDMETHODIMP ShowObject() noexcept override { return log("ShowObject", S_OK); }
    STDMETHODIMP OnShowWindow(BOOL) noexcept override { return log("OnShowWindow", S_OK); }
    STDMETHODIMP RequestNewObjectLayout() noexcept override { return log("RequestNewObjectLayout", E_NOTIMPL); }

    // IOleWindow, IOleInPlaceSite
    STDMETHODIMP GetWindow(HWND* window) noexcept override {
        *window = parent_;
        return log("GetWindow", S_OK);
    }
    STDMETHODIMP ContextSensitiveHelp(BOOL) noexcept override { return log("ContextSensitiveHelp", E_NOTIMPL); }
    STDMETHODIMP CanInPlaceActivate() noexcept override { return log("CanInPlaceActivate", can_activate); }
    STDMETHODIMP OnInPlaceActivate() noexcept override { return log("OnInPlaceActivate", S_OK); }
    STDMETHODIMP OnUIActivate() noexcept override { return log("OnUIActivate", S_OK); }
    STDMETHODIMP GetWindowContext(IOleInPlaceFrame** frame, IOleInPlaceUIWindow** document, LPRECT pos, LPRECT clip,
                                  LPOLEINPLACEFRAMEINFO) noexcept override {
        *frame = nullptr;
        *document = nullptr;
        *pos = position;
        *clip = position;
        return log("GetWindowContext", S_OK);
    }
    STDMETHODIMP Scroll(SIZE) noexcept override { return log("Scroll", E_NOTIMPL); }
    STDMETHODIMP OnUIDeactivate(BOOL) noexcept override { return log("OnUIDeactivate", S_OK); }
    STDMETHODIMP OnInPlaceDeactivate() noexcept override { return log("OnInPlaceDeactivate", S_OK); }
    STDMETHODIMP DiscardUndoState() noexcept override { return log("DiscardUndoState", E_NOTIMPL); }
    STDMETHODIMP DeactivateAndUndo() noexcept override { return log("DeactivateAndUndo", E_NOTIMPL); }
    STDMETHODIMP OnPosRectChange(LPCRECT) noexcept override { return log("OnPosRectChange", S_OK); }

private:
    HRESULT log(const char* call, HRESULT hr) {
        calls.emplace_back(call);
        if (std::find(allowed_.begin(), allowed_.end(), std::string_view(call)) == allowed_.end())
            ADD_FAILURE() << "unexpected call to the site: " << call;
        return hr;
    }
    HWND parent_;
    std::vector<std::string_view> allowed_;
};

}  // namespace tav::testing
