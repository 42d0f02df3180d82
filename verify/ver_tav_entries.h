#pragma once
// _VerTav as hosts call it: its entries (framework/boundary.h), each member final
// and entering the boundary before it calls the control's member of the same
// name with `inside` first.
#include "framework/framework_entries.h"

#include <tavlayer.h>

namespace tav {

template <class Impl>
class entries<_VerTav, Impl> : public dispatch_entries<Impl, _VerTav> {
public:
    TAV_ENTRY(Create, (), ())
    TAV_ENTRY(put_SetPriority, (SHORT value), (value))
    TAV_ENTRY(Remove, (), ())
    TAV_ENTRY(Run, (), ())
    TAV_ENTRY(GetDeviceSerial, (BSTR * pRet), (pRet))
    TAV_ENTRY(SetTemplate, (BSTR * inphex), (inphex))
    TAV_ENTRY(Results, (LONG * pRet), (pRet))
    TAV_ENTRY(SaveImage, (BSTR * mpath), (mpath))
    TAV_ENTRY(Compare, (BSTR * regtemp, DOUBLE* mscore, DOUBLE* slevel, LONG* pRet), (regtemp, mscore, slevel, pRet))
};

}  // namespace tav
