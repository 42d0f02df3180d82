#include "check_tool/hresult_text.h"

#include "framework/error.h"

#include <string_view>

namespace tav::check {
namespace {

struct named_code {
    HRESULT hr;
    std::wstring_view name;
    std::wstring_view meaning;  // the same on every system, where its message table may lack the code
};

constexpr named_code names[] = {
    {S_OK, L"S_OK", L"success"},
    {REGDB_E_CLASSNOTREG, L"REGDB_E_CLASSNOTREG", L"class not registered"},
    {CO_E_CLASSSTRING, L"CO_E_CLASSSTRING", L"invalid class string: the ProgID is not registered"},
    {CLASS_E_CLASSNOTAVAILABLE, L"CLASS_E_CLASSNOTAVAILABLE", L"the DLL does not serve this class"},
    {CO_E_DLLNOTFOUND, L"CO_E_DLLNOTFOUND", L"DLL not found"},
    {CO_E_ERRORINDLL, L"CO_E_ERRORINDLL", L"error in the DLL's file"},
    {CO_E_NOTINITIALIZED, L"CO_E_NOTINITIALIZED", L"COM not started"},
    {E_ACCESSDENIED, L"E_ACCESSDENIED", L"access denied"},
    {E_NOINTERFACE, L"E_NOINTERFACE", L"no such interface"},
    {E_OUTOFMEMORY, L"E_OUTOFMEMORY", L"out of memory"},
    {E_FAIL, L"E_FAIL", L"unspecified failure"},
    {HRESULT_FROM_WIN32(ERROR_MOD_NOT_FOUND), L"ERROR_MOD_NOT_FOUND", L"the module could not be found"},
    {HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND), L"ERROR_FILE_NOT_FOUND", L"file not found"},
    {HRESULT_FROM_WIN32(ERROR_PATH_NOT_FOUND), L"ERROR_PATH_NOT_FOUND", L"path not found"},
    {HRESULT_FROM_WIN32(ERROR_BAD_EXE_FORMAT), L"ERROR_BAD_EXE_FORMAT", L"not a valid module for this bitness"},
    {HRESULT_FROM_WIN32(ERROR_DLL_INIT_FAILED), L"ERROR_DLL_INIT_FAILED", L"the DLL's initialisation failed"},
    {HRESULT_FROM_WIN32(ERROR_PROC_NOT_FOUND), L"ERROR_PROC_NOT_FOUND", L"an entry point is missing"},
};

}  // namespace

std::wstring describe_code(HRESULT hr) {
    wchar_t code[16];
    wsprintfW(code, L"0x%08X", static_cast<unsigned>(hr));
    std::wstring text = code;
    for (const named_code& n : names) {
        if (n.hr == hr) return text + L" " + std::wstring(n.name) + L" (" + std::wstring(n.meaning) + L")";
    }
    return text + L": " + system_text(hr);
}

}  // namespace tav::check
