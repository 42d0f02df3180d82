#pragma once
// Class identifiers of the fingerprint SDK's creatable objects and the
// identifiers of its event (source) interfaces. The interfaces the controls
// call carry their own identifiers in sdk/interfaces.h (__uuidof).
#include <windows.h>

#include <guiddef.h>
#include <oaidl.h>

namespace tav::sdk {

// Classes, made with CoCreateInstance.
inline constexpr CLSID clsid_reader_list = {0xDE38EC82, 0x24E3, 0x11D3, {0x8B, 0x95, 0x00, 0x10, 0x4B, 0xB0, 0x56, 0xF7}};
inline constexpr CLSID clsid_enrollment_op = {0xD5F445DE, 0xAEB2, 0x4209, {0x80, 0xF9, 0xCF, 0x52, 0xDF, 0xEE, 0xB3, 0xAC}};
inline constexpr CLSID clsid_verify_capture_op = {0x12F2133A, 0x4FAC, 0x4AE6, {0x97, 0xFB, 0xCE, 0x45, 0xA1, 0x6F, 0x8C, 0x49}};
inline constexpr CLSID clsid_template = {0x530E3D92, 0x1E9B, 0x11D3, {0x8B, 0x44, 0x00, 0x90, 0x27, 0x07, 0x50, 0xC4}};
inline constexpr CLSID clsid_matcher = {0xC41F2360, 0x0CE3, 0x11D4, {0x87, 0xD7, 0x00, 0x50, 0xDA, 0x19, 0x68, 0x53}};

// Event interfaces (dispinterfaces) the objects source.
inline constexpr IID diid_enrollment_events = {0xBF015FB2, 0x0034, 0x4E8B, {0x9C, 0xFB, 0xFE, 0x8C, 0xE0, 0x36, 0x2A, 0xAB}};
inline constexpr IID diid_verify_capture_events = {0xB163C653, 0x1417, 0x45A1, {0xB9, 0x93, 0xC5, 0xF6, 0x69, 0x11, 0x25, 0x85}};
inline constexpr IID diid_reader_list_events = {0x11662593, 0x21FE, 0x11D3, {0xA7, 0xFE, 0x00, 0x40, 0x33, 0x9F, 0x13, 0x17}};

// Dispatch identifiers of the operations' events; each carries one argument.
inline constexpr DISPID dispid_done = 1;            // the template object
inline constexpr DISPID dispid_error = 4;           // 32-bit error code
inline constexpr DISPID dispid_sample_ready = 5;    // the sample (SampleImage)
inline constexpr DISPID dispid_sample_quality = 6;  // 32-bit quality code

}  // namespace tav::sdk
