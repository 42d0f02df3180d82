#pragma once
// Owners for the descriptions an ITypeInfo lends out, and a reader of names.
#include <windows.h>

#include <oaidl.h>

#include "framework/bstr.h"

#include <string>
#include <vector>

namespace tav::testing {

class type_attr {
public:
    explicit type_attr(ITypeInfo* info) noexcept : info_(info) {
        if (FAILED(info->GetTypeAttr(&attr_))) attr_ = nullptr;
    }
    type_attr(const type_attr&) = delete;
    type_attr& operator=(const type_attr&) = delete;
    ~type_attr() {
        if (attr_) info_->ReleaseTypeAttr(attr_);
    }
    explicit operator bool() const noexcept { return attr_ != nullptr; }
    const TYPEATTR* operator->() const noexcept { return attr_; }

private:
    ITypeInfo* info_;
    TYPEATTR* attr_ = nullptr;
};

class func_desc {
public:
    func_desc(ITypeInfo* info, UINT index) noexcept : info_(info) {
        if (FAILED(info->GetFuncDesc(index, &desc_))) desc_ = nullptr;
    }
    func_desc(const func_desc&) = delete;
    func_desc& operator=(const func_desc&) = delete;
    ~func_desc() {
        if (desc_) info_->ReleaseFuncDesc(desc_);
    }
    explicit operator bool() const noexcept { return desc_ != nullptr; }
    const FUNCDESC* operator->() const noexcept { return desc_; }

private:
    ITypeInfo* info_;
    FUNCDESC* desc_ = nullptr;
};

// The member's name, then its parameters' names, as GetNames reports them.
inline std::vector<std::wstring> names_of(ITypeInfo* info, MEMBERID id) {
    BSTR names[16] = {};
    UINT count = 0;
    if (FAILED(info->GetNames(id, names, 16, &count))) return {};
    std::vector<std::wstring> out;
    for (UINT i = 0; i < count; ++i) out.emplace_back(unique_bstr::attach(names[i]).view());
    return out;
}

inline std::wstring name_of(ITypeInfo* info) {
    unique_bstr name;
    if (FAILED(info->GetDocumentation(MEMBERID_NIL, name.put(), nullptr, nullptr, nullptr))) return {};
    return std::wstring(name.view());
}

// The identifiers GetIDsOfNames gives a member's name and its parameters'
// names, as a script host binds; empty when it refuses them.
inline std::vector<MEMBERID> ids_of_names(ITypeInfo* info, std::vector<std::wstring> names) {
    std::vector<LPOLESTR> pointers;
    for (std::wstring& n : names) pointers.push_back(n.data());
    std::vector<MEMBERID> ids(names.size(), MEMBERID_NIL);
    if (FAILED(info->GetIDsOfNames(pointers.data(), static_cast<UINT>(pointers.size()), ids.data()))) return {};
    return ids;
}

}  // namespace tav::testing
