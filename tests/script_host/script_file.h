#pragma once
// A script's text as Windows Script Host reads it: UTF-16 with its byte-order
// mark, UTF-8 with its mark, otherwise the ANSI code page.
#include <windows.h>

#include <string>

namespace tav::script {

// Fails with the file's Win32 error, as an HRESULT.
HRESULT read_script(const std::wstring& path, std::wstring& text) noexcept;

}  // namespace tav::script
