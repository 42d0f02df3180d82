/* The interfaces header as a C host sees it: identifiers defined here
   through <initguid.h>, members reached through lpVtbl. */
#include <initguid.h>

#include <tavlayer.h>

const GUID* c_clsid_reg_tav(void) { return &CLSID_RegTav; }
const GUID* c_iid_ver_tav(void) { return &IID__VerTav; }

/* Every member of _RegTav in function-table order; one result each. */
void c_call_reg_tav(_RegTav* p, HRESULT results[6]) {
    BSTR text = NULL;
    LONG priority = 2;
    results[0] = p->lpVtbl->GetTemplate(p, &text);
    results[1] = p->lpVtbl->Create(p);
    results[2] = p->lpVtbl->Remove(p);
    results[3] = p->lpVtbl->Run(p);
    results[4] = p->lpVtbl->SetPriority(p, &priority);
    results[5] = p->lpVtbl->GetDeviceSerial(p, &text);
}

void c_call_ver_tav(_VerTav* p, HRESULT results[9]) {
    BSTR text = NULL;
    LONG verdict = 0;
    DOUBLE score = 0, level = 0;
    results[0] = p->lpVtbl->Create(p);
    results[1] = p->lpVtbl->put_SetPriority(p, 2);
    results[2] = p->lpVtbl->Remove(p);
    results[3] = p->lpVtbl->Run(p);
    results[4] = p->lpVtbl->SetTemplate(p, &text);
    results[5] = p->lpVtbl->Results(p, &verdict);
    results[6] = p->lpVtbl->SaveImage(p, &text);
    results[7] = p->lpVtbl->Compare(p, &text, &score, &level, &verdict);
    results[8] = p->lpVtbl->GetDeviceSerial(p, &text);
}
