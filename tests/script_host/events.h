#pragma once
// WScript.CreateObject(progid, prefix) and WScript.ConnectObject: an object's
// events, as its class information names them, call the script's procedures
// named prefix + event name; an event the script has no procedure for is ignored.
#include <windows.h>

#include <activscp.h>
#include <ocidl.h>
#include <wrl/client.h>

#include <memory>
#include <string>

namespace tav::script {

class event_connection {
public:
    // Fails with E_NOINTERFACE (and a text in `info`) for an object that names
    // no events or offers no connection point for them.
    static HRESULT connect(IUnknown* object, const std::wstring& prefix, IActiveScript* engine,
                           std::unique_ptr<event_connection>& out, EXCEPINFO* info) noexcept;
    event_connection(const event_connection&) = delete;
    event_connection& operator=(const event_connection&) = delete;
    ~event_connection();

    // Whether this connection serves `object` (compared by identity).
    bool serves(IUnknown* object) const noexcept;

private:
    event_connection() = default;

    Microsoft::WRL::ComPtr<IUnknown> identity_;
    Microsoft::WRL::ComPtr<IConnectionPoint> point_;
    DWORD cookie_ = 0;
};

}  // namespace tav::script
