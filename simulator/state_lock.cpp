#include "simulator/state_lock.h"

#include "simulator/text_file.h"

namespace tav::sim {
namespace {

constexpr DWORD turn_wait_ms = 5000;
constexpr DWORD retry_ms = 10;

}  // namespace

state_lock::state_lock(const std::wstring& path, bool create) {
    for (DWORD waited = 0;; waited += retry_ms) {
        const HANDLE h = CreateFileW(path.c_str(), GENERIC_READ | GENERIC_WRITE | DELETE, 0, nullptr,
                                     create ? OPEN_ALWAYS : OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
        if (h != INVALID_HANDLE_VALUE) {
            *file_.put() = h;
            return;
        }
        error_ = GetLastError();
        if ((error_ != ERROR_SHARING_VIOLATION && error_ != ERROR_LOCK_VIOLATION) ||
            waited >= turn_wait_ms)
            return;
        Sleep(retry_ms);
    }
}

std::string state_lock::read() const {
    LARGE_INTEGER size{};
    if (!GetFileSizeEx(file_.get(), &size) || size.QuadPart > static_cast<LONGLONG>(largest_text_file)) return {};
    std::string bytes(static_cast<size_t>(size.QuadPart), '\0');
    LARGE_INTEGER start{};
    DWORD got = 0;
    if (!SetFilePointerEx(file_.get(), start, nullptr, FILE_BEGIN) ||
        (!bytes.empty() && !ReadFile(file_.get(), bytes.data(), static_cast<DWORD>(bytes.size()), &got, nullptr)))
        return {};
    bytes.resize(got);
    return bytes;
}

DWORD state_lock::replace(std::string_view bytes) const {
    LARGE_INTEGER start{};
    DWORD written = 0;
    if (!SetFilePointerEx(file_.get(), start, nullptr, FILE_BEGIN) ||
        !WriteFile(file_.get(), bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr) ||
        !SetEndOfFile(file_.get()))
        return GetLastError();
    return written == bytes.size() ? 0 : ERROR_WRITE_FAULT;
}

void state_lock::remove() const noexcept {
    FILE_DISPOSITION_INFO dispose{TRUE};
    SetFileInformationByHandle(file_.get(), FileDispositionInfo, &dispose, sizeof dispose);
}

}  // namespace tav::sim
