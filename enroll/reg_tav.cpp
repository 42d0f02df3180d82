#include "enroll/reg_tav.h"

#include "enroll/reg_tav_face.h"
#include "framework/class_object.h"
#include "framework/error.h"

namespace tav::enroll {
namespace {

constexpr DWORD misc_status = OLEMISC_RECOMPOSEONRESIZE | OLEMISC_CANTLINKINSIDE | OLEMISC_INSIDEOUT |
                              OLEMISC_ACTIVATEWHENVISIBLE | OLEMISC_SETCLIENTSITEFIRST;

const control_identity reg_tav_identity{&CLSID_RegTav, &IID__RegTav, &DIID___RegTav, misc_status};

HRESULT not_yet(std::wstring_view what) noexcept { return raise(E_NOTIMPL, what); }

}  // namespace

HRESULT create_reg_tav(REFIID riid, void** out) noexcept { return make_instance<reg_tav>(riid, out); }

reg_tav::reg_tav() : control_base(reg_tav_identity, make_reg_tav_face()) {}

STDMETHODIMP reg_tav::GetTemplate(BSTR* pRet) noexcept {
    if (pRet) *pRet = nullptr;
    return not_yet(L"GetTemplate is not available yet");
}

STDMETHODIMP reg_tav::Create() noexcept { return not_yet(L"Create is not available yet"); }

STDMETHODIMP reg_tav::Remove() noexcept { return not_yet(L"Remove is not available yet"); }

STDMETHODIMP reg_tav::Run() noexcept { return not_yet(L"Run is not available yet"); }

STDMETHODIMP reg_tav::SetPriority(LONG*) noexcept { return not_yet(L"SetPriority is not available yet"); }

STDMETHODIMP reg_tav::GetDeviceSerial(BSTR* pRet) noexcept {
    if (pRet) *pRet = nullptr;
    return not_yet(L"GetDeviceSerial is not available yet");
}

}  // namespace tav::enroll
