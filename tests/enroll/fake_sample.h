#pragma once
// A sample object the simulated SDK does not make: it takes the three
// picture settings by name, writes them down, and answers "Picture" with
// whatever value the test gives it (no object, an object without
// IPictureDisp, an empty reference).
#include "framework/error.h"
#include "framework/implements.h"  // make
#include "host_support/untyped_dispatch.h"
#include "framework/variant.h"

#include <string>
#include <vector>

namespace tav::enroll {

class fake_sample final : public host::untyped_dispatch<fake_sample> {
public:
    explicit fake_sample(unique_variant picture) noexcept : picture_(std::move(picture)) {}

    std::vector<std::wstring> calls;

    static std::span<const host::dispatch_name> names() noexcept { return table; }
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
    static constexpr host::dispatch_name table[] = {
        {members[0], 1}, {members[1], 2}, {members[2], 3}, {members[3], 4}};
    unique_variant picture_;
};

}  // namespace tav::enroll
