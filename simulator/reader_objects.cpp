#include "simulator/reader_objects.h"

#include "sdk/identifiers.h"
#include "simulator/com/values.h"
#include "simulator/described_start.h"
#include "simulator/failure.h"

#include <olectl.h>

namespace tav::sim {
namespace {

// Walks a copy of the list's serials; holds the list while it lives.
class reader_enumerator final : public com_object<reader_enumerator, IEnumVARIANT> {
public:
    reader_enumerator(IUnknown* list, const std::vector<std::wstring>& serials, size_t position = 0)
        : list_(com_ptr<IUnknown>::from(list)), serials_(serials), position_(position) {}

    STDMETHODIMP Next(ULONG count, VARIANT* out, ULONG* fetched) noexcept override {
        if (!out) return E_POINTER;
        ULONG given = 0;
        HRESULT hr = S_OK;
        for (; given < count && position_ < serials_.size(); ++given) {
            hr = guarded([&] {
                auto entry = make<reader_entry_object>(serials_[position_]);
                VariantInit(&out[given]);
                V_VT(&out[given]) = VT_DISPATCH;
                V_DISPATCH(&out[given]) = entry.detach();
                return S_OK;
            });
            if (FAILED(hr)) break;
            ++position_;
        }
        if (FAILED(hr)) {
            for (ULONG i = 0; i < given; ++i) VariantClear(&out[i]);
            given = 0;
        }
        if (fetched) *fetched = given;
        if (FAILED(hr)) return hr;
        return given == count ? S_OK : S_FALSE;
    }
    STDMETHODIMP Skip(ULONG count) noexcept override {
        const size_t left = serials_.size() - position_;
        position_ += count < left ? count : left;
        return count <= left ? S_OK : S_FALSE;
    }
    STDMETHODIMP Reset() noexcept override {
        position_ = 0;
        return S_OK;
    }
    STDMETHODIMP Clone(IEnumVARIANT** out) noexcept override {
        if (!out) return E_POINTER;
        *out = nullptr;
        return guarded([&] {
            *out = make<reader_enumerator>(list_.get(), serials_, position_).detach();
            return S_OK;
        });
    }

private:
    live_object alive_;
    com_ptr<IUnknown> list_;
    std::vector<std::wstring> serials_;
    size_t position_;
};

}  // namespace

reader_list_object::reader_list_object()
    : serials_(the_state().readers.empty() ? described_readers() : the_state().readers), events_(*identity(), *this, sdk::diid_reader_list_events) {}

STDMETHODIMP reader_list_object::Invoke(DISPID id, REFIID, LCID, WORD flags, DISPPARAMS*, VARIANT* result,
                                        EXCEPINFO* info, UINT*) noexcept {
    if (result) VariantInit(result);
    if (id != DISPID_NEWENUM || !(flags & (DISPATCH_METHOD | DISPATCH_PROPERTYGET))) return DISP_E_MEMBERNOTFOUND;
    the_state().record(L"Enumerate");
    if (const HRESULT hr = prepared_failure(L"Enumerate"); FAILED(hr)) return to_invoke(info, hr);
    if (!result) return E_POINTER;
    return guarded([&] {
        V_VT(result) = VT_UNKNOWN;
        V_UNKNOWN(result) = make<reader_enumerator>(identity(), serials_).detach();
        return S_OK;
    });
}

STDMETHODIMP reader_list_object::EnumConnectionPoints(IEnumConnectionPoints** out) noexcept {
    if (out) *out = nullptr;
    return E_NOTIMPL;
}

STDMETHODIMP reader_list_object::FindConnectionPoint(REFIID riid, IConnectionPoint** out) noexcept {
    return events_.find(riid, out);
}

STDMETHODIMP reader_entry_object::serial(BSTR* out) noexcept {
    the_state().record(L"Serial");
    if (!out) return E_POINTER;
    *out = nullptr;
    TAV_SIM_RETURN_IF_FAILED(prepared_failure(L"Serial"));
    *out = SysAllocStringLen(serial_.data(), static_cast<UINT>(serial_.size()));
    return *out ? S_OK : fail(E_OUTOFMEMORY, L"Out of memory");
}

STDMETHODIMP reader_entry_object::Invoke(DISPID id, REFIID, LCID, WORD flags, DISPPARAMS*, VARIANT* result,
                                         EXCEPINFO* info, UINT*) noexcept {
    if (result) VariantInit(result);
    if (id != 1 || !(flags & (DISPATCH_METHOD | DISPATCH_PROPERTYGET))) return DISP_E_MEMBERNOTFOUND;
    unique_bstr text;
    if (const HRESULT hr = serial(text.put()); FAILED(hr)) return to_invoke(info, hr);
    if (result) {
        V_VT(result) = VT_BSTR;
        V_BSTR(result) = text.detach();
    }
    return S_OK;
}

}  // namespace tav::sim
