#pragma once
// The type library of tavlayer as data: every type, member and parameter.
// The build writes tavlayer.tlb and tavlayer.h from these tables, and the
// tests read the registered type library back against them, so a change here
// is the whole change.
#include <windows.h>

#include <oaidl.h>

#include <span>
#include <string_view>

namespace tav::type_description {

struct parameter {
    std::wstring_view name;  // empty: unnamed in the type library
    VARTYPE type;            // of the value; by_reference adds one VT_PTR level
    bool by_reference;
    USHORT flags;  // PARAMFLAG_*
};

struct member {
    std::wstring_view name;
    MEMBERID dispid;
    INVOKEKIND invoke;
    std::span<const parameter> parameters;  // in order, the retval last
};

enum class type_kind {
    dual_interface,  // IDispatch-derived, HRESULT vtable plus dispatch view
    dispinterface,   // dispatch only: the event interfaces
    coclass,
};

struct type {
    std::wstring_view name;
    GUID guid;
    type_kind kind;
    WORD major, minor;
    WORD flags;                     // TYPEFLAG_*
    std::span<const member> members;  // interfaces, in function-table order
    int default_interface = -1;     // coclass: indices into library::types
    int default_source = -1;
};

struct library {
    std::wstring_view name;
    std::wstring_view help_string;
    GUID guid;
    WORD major, minor;
    LCID lcid;
    WORD flags;  // LIBFLAG_*
    std::span<const type> types;  // in the order of the type library
};

// OLE Automation's library, imported for IDispatch.
inline constexpr GUID stdole_guid = {0x00020430, 0x0000, 0x0000, {0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46}};
inline constexpr WORD stdole_major = 2, stdole_minor = 0;

inline constexpr WORD dual_flags =
    TYPEFLAG_FHIDDEN | TYPEFLAG_FDUAL | TYPEFLAG_FNONEXTENSIBLE | TYPEFLAG_FOLEAUTOMATION | TYPEFLAG_FDISPATCHABLE;
inline constexpr WORD event_flags = TYPEFLAG_FHIDDEN | TYPEFLAG_FNONEXTENSIBLE | TYPEFLAG_FDISPATCHABLE;
// Controls are made through their class objects only, so not FCANCREATE.
inline constexpr WORD control_flags = TYPEFLAG_FCONTROL;

inline constexpr USHORT in = PARAMFLAG_FIN;
inline constexpr USHORT in_out = PARAMFLAG_FIN | PARAMFLAG_FOUT;
inline constexpr USHORT out_retval = PARAMFLAG_FOUT | PARAMFLAG_FRETVAL;

// Results travel unnamed, as a VB-built library leaves them.
inline constexpr parameter string_result[] = {{L"", VT_BSTR, true, out_retval}};
inline constexpr parameter long_result[] = {{L"", VT_I4, true, out_retval}};

inline constexpr parameter reg_set_priority[] = {{L"pPro", VT_I4, true, in_out}};

inline constexpr member reg_tav_members[] = {
    {L"GetTemplate", 0x60030001, INVOKE_FUNC, string_result},
    {L"Create", 0x60030004, INVOKE_FUNC, {}},
    {L"Remove", 0x60030005, INVOKE_FUNC, {}},
    {L"Run", 0x60030006, INVOKE_FUNC, {}},
    {L"SetPriority", 0x60030008, INVOKE_FUNC, reg_set_priority},
    {L"GetDeviceSerial", 0x6003000a, INVOKE_FUNC, string_result},
};

inline constexpr parameter ver_set_priority[] = {{L"", VT_I2, false, in}};
inline constexpr parameter ver_set_template[] = {{L"inphex", VT_BSTR, true, in_out}};
inline constexpr parameter ver_save_image[] = {{L"mpath", VT_BSTR, true, in_out}};
inline constexpr parameter ver_compare[] = {
    {L"regtemp", VT_BSTR, true, in_out},
    {L"mscore", VT_R8, true, in_out},
    {L"slevel", VT_R8, true, in_out},
    {L"", VT_I4, true, out_retval},
};

inline constexpr member ver_tav_members[] = {
    {L"Create", 0x60030033, INVOKE_FUNC, {}},
    {L"SetPriority", 0x68030032, INVOKE_PROPERTYPUT, ver_set_priority},
    {L"Remove", 0x60030034, INVOKE_FUNC, {}},
    {L"Run", 0x60030035, INVOKE_FUNC, {}},
    {L"SetTemplate", 0x60030036, INVOKE_FUNC, ver_set_template},
    {L"Results", 0x60030038, INVOKE_FUNC, long_result},
    {L"SaveImage", 0x6003003c, INVOKE_FUNC, ver_save_image},
    {L"Compare", 0x6003003d, INVOKE_FUNC, ver_compare},
    {L"GetDeviceSerial", 0x6003003f, INVOKE_FUNC, string_result},
};

inline constexpr member event_members[] = {
    {L"Done", 1, INVOKE_FUNC, {}},
};

// Indices of the types below; the coclasses name their interfaces by them.
enum type_index : int { reg_tav_interface, reg_tav_class, ver_tav_interface, ver_tav_class, reg_tav_events, ver_tav_events };

inline constexpr type types[] = {
    {L"_RegTav",
     {0x3E56705B, 0x6F07, 0x4EF1, {0x87, 0x1F, 0x60, 0x9E, 0x5C, 0x0C, 0xF9, 0xF0}},
     type_kind::dual_interface, 1, 3, dual_flags, reg_tav_members},
    {L"RegTav",
     {0x26552831, 0x4D05, 0x4ED3, {0xB9, 0xF4, 0x5D, 0x28, 0xFD, 0x32, 0xA0, 0xFD}},
     type_kind::coclass, 1, 3, control_flags, {}, reg_tav_interface, reg_tav_events},
    {L"_VerTav",
     {0x4D3E0655, 0x7BBE, 0x4159, {0xAA, 0x08, 0xBC, 0x3A, 0x1C, 0x2F, 0x41, 0xE9}},
     type_kind::dual_interface, 1, 5, dual_flags, ver_tav_members},
    {L"VerTav",
     {0xB4BE6D2B, 0x581F, 0x4845, {0xAB, 0x27, 0x7C, 0xA3, 0x84, 0x9F, 0x7D, 0xED}},
     type_kind::coclass, 1, 5, control_flags, {}, ver_tav_interface, ver_tav_events},
    {L"__RegTav",
     {0x47450172, 0xD21A, 0x49FC, {0xB8, 0xA6, 0x8C, 0x22, 0x93, 0xE4, 0x70, 0x3E}},
     type_kind::dispinterface, 1, 3, event_flags, event_members},
    {L"__VerTav",
     {0x9F70FC4A, 0xF287, 0x4DF4, {0x95, 0x2B, 0xE6, 0xB1, 0x7A, 0xED, 0x2D, 0xEA}},
     type_kind::dispinterface, 1, 5, event_flags, event_members},
};

inline constexpr library tavlayer = {
    L"tavlayer",
    L"tavlayer",
    {0xC22B258F, 0x27E2, 0x4A79, {0xAA, 0x9D, 0xD1, 0x3F, 0x44, 0xA2, 0x9A, 0xF3}},
    10,
    0,
    0,
    LIBFLAG_FCONTROL,
    types,
};

}  // namespace tav::type_description
