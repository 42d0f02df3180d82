#include "common/reader_enumeration.h"

#include "framework/bstr.h"
#include "framework/com_ptr.h"
#include "framework/error.h"
#include "sdk/calls.h"

#include <utility>

namespace tav {
namespace {

constexpr size_t longest_entry = 36;

}  // namespace

std::wstring_view serial_entry(std::wstring_view serial) noexcept {
    if (serial.size() < 2) return {};
    return serial.substr(1, longest_entry);
}

void append_entry(std::wstring& text, std::wstring_view entry) {
    if (!text.empty()) text += L'|';
    text += entry;
}

HRESULT device_serials(sdk::event_member<sdk::reader_list>& myDevices, BSTR* pRet) noexcept {
    if (!pRet) return raise(E_POINTER, L"No place for the result");
    *pRet = nullptr;
    return guarded([&] {
        com_ptr<sdk::reader_list> made;
        TAV_RETURN_IF_FAILED(sdk::create_reader_list(made));
        TAV_RETURN_IF_FAILED(myDevices.store(std::move(made)));

        const com_ptr<sdk::reader_list> list = myDevices.copy();
        com_ptr<IEnumVARIANT> readers;
        TAV_RETURN_IF_FAILED(sdk::enumerate_readers(list.get(), readers));
        std::wstring text;
        for (;;) {
            com_ptr<sdk::reader_entry> reader;
            const HRESULT next = sdk::next_reader(readers.get(), reader);
            TAV_RETURN_IF_FAILED(next);
            if (next == S_FALSE) break;
            unique_bstr serial;
            TAV_RETURN_IF_FAILED(sdk::reader_serial(reader.get(), serial));
            append_entry(text, serial_entry(serial.view()));
        }
        *pRet = unique_bstr(text).detach();
        return S_OK;
    });
}

}  // namespace tav
