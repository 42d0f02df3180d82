#include "check_tool/creation.h"

#include "framework/com_ptr.h"

#include <string>

namespace tav::check {
namespace {

HRESULT create(const CLSID& clsid) {
    com_ptr<IUnknown> control;
    return CoCreateInstance(clsid, nullptr, CLSCTX_INPROC_SERVER, IID_IUnknown, control.put_void());
}

}  // namespace

creation create_control(const CLSID& clsid, std::wstring_view prog_id) {
    creation result{create(clsid), S_OK};
    CLSID named{};
    const std::wstring name(prog_id);
    result.by_prog_id = CLSIDFromProgID(name.c_str(), &named);
    if (SUCCEEDED(result.by_prog_id)) result.by_prog_id = create(named);
    return result;
}

}  // namespace tav::check
