#include "verify/ver_tav.h"

#include "framework/class_object.h"
#include "framework/error.h"
#include "verify/ver_tav_face.h"

namespace tav::verify {
namespace {

constexpr DWORD misc_status = OLEMISC_RECOMPOSEONRESIZE | OLEMISC_CANTLINKINSIDE | OLEMISC_INSIDEOUT |
                              OLEMISC_ACTIVATEWHENVISIBLE | OLEMISC_SETCLIENTSITEFIRST;

const control_identity ver_tav_identity{&CLSID_VerTav, &IID__VerTav, &DIID___VerTav, misc_status};

HRESULT not_yet(std::wstring_view what) noexcept { return raise(E_NOTIMPL, what); }

}  // namespace

HRESULT create_ver_tav(REFIID riid, void** out) noexcept { return make_instance<ver_tav>(riid, out); }

ver_tav::ver_tav() : control_base(ver_tav_identity, make_ver_tav_face()) {}

STDMETHODIMP ver_tav::Create() noexcept { return not_yet(L"Create is not available yet"); }

STDMETHODIMP ver_tav::put_SetPriority(SHORT) noexcept { return not_yet(L"SetPriority is not available yet"); }

STDMETHODIMP ver_tav::Remove() noexcept { return not_yet(L"Remove is not available yet"); }

STDMETHODIMP ver_tav::Run() noexcept { return not_yet(L"Run is not available yet"); }

STDMETHODIMP ver_tav::SetTemplate(BSTR*) noexcept { return not_yet(L"SetTemplate is not available yet"); }

STDMETHODIMP ver_tav::Results(LONG* pRet) noexcept {
    if (pRet) *pRet = 0;
    return not_yet(L"Results is not available yet");
}

STDMETHODIMP ver_tav::SaveImage(BSTR*) noexcept { return not_yet(L"SaveImage is not available yet"); }

STDMETHODIMP ver_tav::Compare(BSTR*, DOUBLE*, DOUBLE*, LONG* pRet) noexcept {
    if (pRet) *pRet = 0;
    return not_yet(L"Compare is not available yet");
}

STDMETHODIMP ver_tav::GetDeviceSerial(BSTR* pRet) noexcept {
    if (pRet) *pRet = nullptr;
    return not_yet(L"GetDeviceSerial is not available yet");
}

}  // namespace tav::verify
