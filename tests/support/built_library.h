#pragma once
// The build's own tavlayer.ocx (and the other architecture's build beside
// it), loaded without the registry: its class objects straight from
// DllGetClassObject, and DllCanUnloadNow's answer; owners for a loaded module
// and a handle.
//
//   built_library ocx;
//   ASSERT_TRUE(ocx.loaded());
//   com_ptr<IUnknown> control = ocx.create(CLSID_RegTav);
//   ...
//   EXPECT_EQ(ocx.can_unload_now(), S_OK);
#include <windows.h>

#include <unknwn.h>

#include "framework/com_ptr.h"

#include <string>
#include <string_view>
#include <utility>

namespace tav::support {

// <build>\tests\<area>\<test>.exe -> <build>
inline std::wstring build_folder() {
    wchar_t path[MAX_PATH];
    const DWORD n = GetModuleFileNameW(nullptr, path, MAX_PATH);
    std::wstring p(path, n);
    for (int up = 0; up < 3; ++up) p.resize(p.find_last_of(L'\\'));
    return p;
}

inline std::wstring built_library_path() { return build_folder() + L"\\library\\tavlayer.ocx"; }

// The build of the other architecture, when the two share a parent folder.
inline std::wstring other_architecture_library() {
    std::wstring parent = build_folder();
    parent.resize(parent.find_last_of(L'\\'));
    return parent + (sizeof(void*) == 8 ? L"\\i686" : L"\\x86_64") + L"\\library\\tavlayer.ocx";
}

// For test messages: the names here are ASCII.
inline std::string narrow(std::wstring_view text) { return std::string(text.begin(), text.end()); }

inline bool file_exists(const std::wstring& path) { return GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES; }

class unique_handle {
public:
    explicit unique_handle(HANDLE h) noexcept : h_(h == INVALID_HANDLE_VALUE ? nullptr : h) {}
    unique_handle(const unique_handle&) = delete;
    unique_handle& operator=(const unique_handle&) = delete;
    ~unique_handle() {
        if (h_) CloseHandle(h_);
    }
    HANDLE get() const noexcept { return h_; }

private:
    HANDLE h_;
};

class unique_module {
public:
    unique_module() noexcept = default;
    explicit unique_module(HMODULE m) noexcept : m_(m) {}
    unique_module(unique_module&& other) noexcept : m_(std::exchange(other.m_, nullptr)) {}
    unique_module& operator=(unique_module&& other) noexcept {
        if (this != &other) {
            reset();
            m_ = std::exchange(other.m_, nullptr);
        }
        return *this;
    }
    unique_module(const unique_module&) = delete;
    unique_module& operator=(const unique_module&) = delete;
    ~unique_module() { reset(); }

    HMODULE get() const noexcept { return m_; }
    explicit operator bool() const noexcept { return m_ != nullptr; }
    void reset() noexcept {
        if (m_) FreeLibrary(std::exchange(m_, nullptr));
    }

    template <class Function>
    Function* entry(const char* name) const noexcept {
        return m_ ? reinterpret_cast<Function*>(reinterpret_cast<void*>(GetProcAddress(m_, name))) : nullptr;
    }

private:
    HMODULE m_ = nullptr;
};

class built_library {
public:
    built_library() : module_(LoadLibraryW(built_library_path().c_str())) {}

    bool loaded() const noexcept { return static_cast<bool>(module_); }

    // A new object of the class, through its class object (released again at once).
    com_ptr<IUnknown> create(REFCLSID clsid) const {
        com_ptr<IUnknown> object;
        const auto get = module_.entry<HRESULT STDAPICALLTYPE(REFCLSID, REFIID, void**)>("DllGetClassObject");
        if (!get) return object;
        com_ptr<IClassFactory> factory;
        if (FAILED(get(clsid, IID_IClassFactory, factory.put_void()))) return object;
        factory->CreateInstance(nullptr, IID_IUnknown, object.put_void());
        return object;
    }

    HRESULT can_unload_now() const {
        const auto can_unload = module_.entry<HRESULT STDAPICALLTYPE()>("DllCanUnloadNow");
        return can_unload ? can_unload() : E_NOTIMPL;
    }

private:
    unique_module module_;
};

}  // namespace tav::support
