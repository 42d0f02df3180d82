// tavlayer-check: why a host cannot create the tavlayer controls. It reports
// where the controls, their type library and the fingerprint SDK's classes
// are registered and what each registration names, then creates each control
// as a host of its own bitness would, with one line of advice per result.
// Exit status 0: both controls can be created and the SDK is registered for
// this bitness; 1: a problem was found; 2: the check itself could not run.
#include "check_tool/file_facts.h"
#include "check_tool/gather.h"
#include "check_tool/hresult_text.h"
#include "check_tool/output.h"
#include "check_tool/report.h"
#include "framework/bstr.h"
#include "framework/com_ptr.h"
#include "framework/error.h"
#include "framework/module_file.h"

#include <ole2.h>

namespace {

// COM for the controls: a single-threaded apartment, as a host's UI thread has.
class ole_started {
public:
    ole_started() noexcept : hr_(OleInitialize(nullptr)) {}
    ~ole_started() {
        if (SUCCEEDED(hr_)) OleUninitialize();
    }
    ole_started(const ole_started&) = delete;
    ole_started& operator=(const ole_started&) = delete;
    HRESULT result() const noexcept { return hr_; }

private:
    HRESULT hr_;
};

// The description the failing step left, else the code's own text.
std::wstring failure_text(HRESULT hr) {
    tav::com_ptr<IErrorInfo> info;
    tav::unique_bstr description;
    if (GetErrorInfo(0, info.put()) == S_OK && info && SUCCEEDED(info->GetDescription(description.put())) &&
        !description.empty())
        return tav::check::describe_code(hr) + L" (" + std::wstring(description.view()) + L")";
    return tav::check::describe_code(hr);
}

std::wstring own_version() {
    std::wstring path;
    if (FAILED(tav::module_path(nullptr, path))) return L"(version unknown)";
    const auto file = tav::check::inspect_file(path);
    return file.version.value_or(L"(version unknown)");
}

}  // namespace

int main() {
    const ole_started ole;
    if (FAILED(ole.result())) {
        tav::check::say(L"tavlayer-check cannot start COM: " + tav::check::describe_code(ole.result()));
        return 2;
    }
    bool well = false;
    const HRESULT hr = tav::guarded([&] {
        well = tav::check::report(tav::check::gather(), own_version());
        return S_OK;
    });
    if (FAILED(hr)) {
        tav::check::say(L"tavlayer-check could not finish: " + failure_text(hr));
        return 2;
    }
    return well ? 0 : 1;
}
