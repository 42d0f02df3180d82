#pragma once
// A sample object the simulated SDK does not make: it takes the three
// picture settings by name, writes them down, and answers "Picture" with
// whatever value the test gives it (no object, an object without
// IPictureDisp, an empty reference).
#include "framework/error.h"
#include "framework/implements.h"
#include "framework/variant.h"

#include <string>
#include <vector>

namespace tav::enroll {

class fake_sample final : public implements<fake_sample, IDispatch> {
public:
    explicit fake_sample(unique_variant picture) noexcept : picture_(std::move(picture)) {}

    std::vector<std::wstring> calls;

    STDMETHODIMP GetTypeInfoCount(UINT* count) noexcept override {
        if (count) *count = 0;
        return S_OK;
    }
    STDMETHODIMP GetTypeInfo(UINT, LCID, ITypeInfo** info) noexcept override {
        if (info) *info = nullptr;
        return E_NOTIMPL;
    }
    STDMETHODIMP GetIDsOfNames(REFIID, LPOLESTR* names, UINT count, LCID, DISPID* ids) noexcept override {
        if (count != 1) return DISP_E_UNKNOWNNAME;
        for (DISPID id = 0; id < 4; ++id)
            if (names[0] == std::wstring_view(members[id])) {
                ids[0] = id + 1;
                return S_OK;
            }
        return DISP_E_UNKNOWNNAME;
    }
    STDMETHODIMP Invoke(DISPID id, REFIID, LCID, WORD, DISPPARAMS*, VARIANT* result, EXCEPINFO*,
                        UINT*) noexcept override {
        if (id < 1 || id > 4) return DISP_E_MEMBERNOTFOUND;
        calls.emplace_back(members[id - 1]);
        if (id == 4 && result) return VariantCopy(result, const_cast<VARIANT*>(&picture_.get()));
        return S_OK;
    }

private:
    static constexpr const wchar_t* members[] = {L"PictureOrientation", L"PictureWidth", L"PictureHeight",
                                                 L"Picture"};
    unique_variant picture_;
};

}  // namespace tav::enroll
