// What a host asks a control about itself: its event connection point, its
// class in the type library, and which interface sets error information.
#include "framework/control_base.h"

#include "framework/enumerator.h"
#include "framework/error.h"
#include "framework/type_library.h"

#include <memory>

namespace tav {
namespace {

IConnectionPoint* hand_out_point(const com_ptr<IConnectionPoint>& point) noexcept { return point.copy().detach(); }

// Each point lives inside its control, so the enumerator's references keep the control.
using points_enumerator =
    snapshot_enumerator<IEnumConnectionPoints, IConnectionPoint*, com_ptr<IConnectionPoint>, &hand_out_point>;

}  // namespace

HRESULT control_base::EnumConnectionPoints(inside, IEnumConnectionPoints** out) {
    if (!out) return E_POINTER;
    *out = nullptr;
    try {
        auto points = std::make_shared<std::vector<com_ptr<IConnectionPoint>>>();
        points->push_back(com_ptr<IConnectionPoint>::from(&events_));
        *out = make<points_enumerator>(std::move(points)).detach();
        return S_OK;
    } catch (...) {
        return E_OUTOFMEMORY;
    }
}

HRESULT control_base::FindConnectionPoint(inside, REFIID riid, IConnectionPoint** out) {
    if (!out) return E_POINTER;
    *out = nullptr;
    if (riid != events_.events()) return CONNECT_E_NOCONNECTION;
    events_.AddRef();
    *out = &events_;
    return S_OK;
}

HRESULT control_base::GetClassInfo(inside, ITypeInfo** out) {
    if (!out) return E_POINTER;
    *out = nullptr;
    com_ptr<ITypeInfo> info;
    TAV_RETURN_IF_FAILED(type_info_of(*class_.clsid, info));
    *out = info.detach();
    return S_OK;
}

HRESULT control_base::GetGUID(inside, DWORD kind, GUID* guid) {
    if (!guid) return E_POINTER;
    if (kind != GUIDKIND_DEFAULT_SOURCE_DISP_IID) {
        *guid = GUID_NULL;
        return E_INVALIDARG;
    }
    *guid = *class_.events;
    return S_OK;
}

HRESULT control_base::InterfaceSupportsErrorInfo(inside, REFIID riid) {
    return riid == dual_ ? S_OK : S_FALSE;
}

}  // namespace tav
