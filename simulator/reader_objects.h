#pragma once
// ReaderList, its enumerator and ReaderEntry. A new list holds the readers the
// controller names at that moment (when it names none, those of the described
// play's readers clause, if any); enumerating it ("Enumerate") yields one
// ReaderEntry per reader, whose serial getter ("Serial") answers its serial.
#include "sdk/interfaces.h"
#include "simulator/connection_point.h"
#include "simulator/named_dispatch.h"
#include "simulator/state.h"
#include "simulator/unused_slot.h"

#include <string>
#include <vector>

namespace tav::sim {

class reader_list_object final
    : public named_dispatch<reader_list_object, sdk::reader_list, IConnectionPointContainer> {
public:
    static constexpr member_name names[] = {{L"_NewEnum", DISPID_NEWENUM}};

    reader_list_object();

    STDMETHODIMP Invoke(DISPID id, REFIID, LCID, WORD flags, DISPPARAMS* params, VARIANT* result, EXCEPINFO* info,
                        UINT* bad_argument) noexcept override;

    STDMETHODIMP EnumConnectionPoints(IEnumConnectionPoints** out) noexcept override;
    STDMETHODIMP FindConnectionPoint(REFIID riid, IConnectionPoint** out) noexcept override;

private:
    live_object alive_;
    std::vector<std::wstring> serials_;
    connection_point events_;
};

class reader_entry_object final : public named_dispatch<reader_entry_object, sdk::reader_entry> {
public:
    static constexpr member_name names[] = {{L"SerialNumber", 1}};

    explicit reader_entry_object(std::wstring serial) : serial_(std::move(serial)) {}

    TAV_SIM_UNUSED_SLOT(7)
    TAV_SIM_UNUSED_SLOT(8)
    TAV_SIM_UNUSED_SLOT(9)
    STDMETHODIMP serial(BSTR* out) noexcept override;

    STDMETHODIMP Invoke(DISPID id, REFIID, LCID, WORD flags, DISPPARAMS* params, VARIANT* result, EXCEPINFO* info,
                        UINT* bad_argument) noexcept override;

private:
    live_object alive_;
    std::wstring serial_;
};

}  // namespace tav::sim
