#pragma once
// One control as a host keeps it: made from the library's class object,
// sited and activated in Wine's container (in the process's main window),
// with a sink on its Done event. close() lets go of all three the way a host
// does: the container first.
#include "tests/reliability/library_under_test.h"
#include "tests/reliability/framed_container.h"
#include "tests/support/atl_host.h"
#include "tests/support/done_sink.h"

#include <tavlayer.h>

#include <memory>

namespace tav::reliability {

struct control_class {
    const char* name;
    const CLSID* clsid;
    const IID* events;
    int width;  // the face's size in pixels at 96 per inch
    int height;
};

inline constexpr control_class reg_tav_class{"RegTav", &CLSID_RegTav, &DIID___RegTav, 546, 251};
inline constexpr control_class ver_tav_class{"VerTav", &CLSID_VerTav, &DIID___VerTav, 130, 253};

class hosted_control {
public:
    // Fails when the control cannot be made or the container refuses it.
    HRESULT open(const library_under_test& library, const control_class& kind, bool in_container = true) {
        close();
        unknown = library.make(*kind.clsid);
        if (!unknown) return E_FAIL;
        if (in_container) {
            host = std::make_unique<framed_container>(kind.width, kind.height);
            const HRESULT hr = host->attach(unknown.get());
            if (FAILED(hr)) return hr;
        }
        sink = support::advise_done(unknown.get(), *kind.events);
        return sink->cookie ? S_OK : E_FAIL;
    }

    template <class Interface>
    com_ptr<Interface> as() const {
        com_ptr<Interface> typed;
        if (unknown) unknown->QueryInterface(__uuidof(Interface), typed.put_void());
        return typed;
    }

    // Paints the face now (what the container would do on its next WM_PAINT).
    void repaint() const {
        if (HWND own = support::control_window(unknown.get())) {
            InvalidateRect(own, nullptr, FALSE);
            UpdateWindow(own);
        }
    }

    void close() noexcept {
        host.reset();
        unknown.reset();
        sink.reset();
    }

    com_ptr<IUnknown> unknown;
    std::unique_ptr<framed_container> host;
    com_ptr<support::done_sink> sink;
};

}  // namespace tav::reliability
