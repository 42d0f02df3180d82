#pragma once
// _RegTav as hosts call it: its entries (framework/boundary.h), each member final
// and entering the boundary before it calls the control's member of the same
// name with `inside` first.
#include "framework/framework_entries.h"

#include <tavlayer.h>

namespace tav {

template <class Impl>
class entries<_RegTav, Impl> : public dispatch_entries<Impl, _RegTav> {
public:
    TAV_ENTRY(GetTemplate, (BSTR * pRet), (pRet))
    TAV_ENTRY(Create, (), ())
    TAV_ENTRY(Remove, (), ())
    TAV_ENTRY(Run, (), ())
    TAV_ENTRY(SetPriority, (LONG * pPro), (pPro))
    TAV_ENTRY(GetDeviceSerial, (BSTR * pRet), (pRet))
};

}  // namespace tav
