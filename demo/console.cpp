#include "demo/console.h"

#include "demo/com.h"
#include "demo/errors.h"

#include <oleauto.h>

#include <cwchar>
#include <vector>

namespace tav::demo {
namespace {

std::string utf8(std::wstring_view text) {
    if (text.empty()) return {};
    const int n = WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0, nullptr,
                                      nullptr);
    std::string out(static_cast<size_t>(n > 0 ? n : 0), '\0');
    if (n > 0)
        WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), out.data(), n, nullptr, nullptr);
    return out;
}

}  // namespace

void say(std::wstring_view line) noexcept {
    try {
        std::string bytes = utf8(line);
        bytes += '\n';
        DWORD written = 0;
        WriteFile(GetStdHandle(STD_OUTPUT_HANDLE), bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr);
    } catch (...) {
    }
}

std::wstring describe_failure(HRESULT hr) {
    wchar_t code[16];
    std::swprintf(code, 16, L"0x%08lX", static_cast<unsigned long>(hr));
    std::wstring text = code;
    com_ptr<IErrorInfo> info;
    unique_bstr description;
    if (GetErrorInfo(0, info.put()) == S_OK && info && SUCCEEDED(info->GetDescription(description.put())) &&
        !description.empty())
        return text + L": " + std::wstring(description.view());
    const std::wstring message = system_message(hr);
    return message.empty() ? text : text + L": " + message;
}

}  // namespace tav::demo
