#include "simulator/script.h"

#include "simulator/failure.h"

#include <string>

namespace tav::sim {

HRESULT parse_script(std::wstring_view text, std::vector<script_step>& out) noexcept {
    try {
        std::vector<script_step> steps;
        size_t at = 0;
        while (at < text.size()) {
            const size_t begin = text.find_first_not_of(L" \t\r\n", at);
            if (begin == std::wstring_view::npos) break;
            size_t end = text.find_first_of(L" \t\r\n", begin);
            if (end == std::wstring_view::npos) end = text.size();
            const std::wstring_view token = text.substr(begin, end - begin);
            if (!read_script_token(token, steps))
                return fail(E_INVALIDARG, L"AutoPlay cannot read \"" + std::wstring(token) + L"\"");
            at = end;
        }
        out = std::move(steps);
        return S_OK;
    } catch (...) {
        return fail(E_OUTOFMEMORY, L"Out of memory");
    }
}

}  // namespace tav::sim
