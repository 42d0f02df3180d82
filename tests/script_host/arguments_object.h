#pragma once
// WScript.Arguments: the script's command-line arguments, Item(i) (also the
// default member), Count and Length.
#include <windows.h>

#include "host_support/untyped_dispatch.h"

#include <span>
#include <string>
#include <vector>

namespace tav::script {

class arguments_object final : public host::untyped_dispatch<arguments_object> {
public:
    explicit arguments_object(const std::vector<std::wstring>& arguments) : arguments_(arguments) {}

    static std::span<const host::dispatch_name> names() noexcept;
    STDMETHODIMP Invoke(DISPID id, REFIID, LCID, WORD flags, DISPPARAMS* params, VARIANT* result, EXCEPINFO* info,
                        UINT*) noexcept override;

private:
    std::vector<std::wstring> arguments_;
};

}  // namespace tav::script
