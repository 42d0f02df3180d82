#pragma once
// The controller object: tests, scripts and the demo prepare and steer the
// simulated SDK through it (see controller_interface.h).
#include "simulator/controller_interface.h"
#include "simulator/named_dispatch.h"

namespace tav::sim {

class controller_object final : public named_dispatch<controller_object, controller> {
public:
    static constexpr member_name names[] = {
        {L"AddReader", 1},      {L"ClearReaders", 2},     {L"RaiseSampleReady", 3}, {L"RaiseSampleQuality", 4},
        {L"RaiseDone", 5},      {L"RaiseError", 6},       {L"Target", 7},           {L"TemplateHex", 8},
        {L"SetCompareResult", 9}, {L"FailNext", 10},      {L"Log", 11},             {L"ClearLog", 12},
        {L"LiveObjects", 13},   {L"AutoPlay", 14},        {L"AutoPlayPause", 15},   {L"Playing", 16},
        {L"Raise", 17},         {L"Delivered", 18},       {L"Make", 19},            {L"OperationCount", 20},
        {L"Reset", 21},         {L"TemplateBytes", 22},   {L"TemplatesAnswerImportQuery", 23},
    };

    STDMETHODIMP AddReader(BSTR serial) noexcept override;
    STDMETHODIMP ClearReaders() noexcept override;
    STDMETHODIMP RaiseSampleReady() noexcept override;
    STDMETHODIMP RaiseSampleQuality(LONG code) noexcept override;
    STDMETHODIMP RaiseDone(LONG finger) noexcept override;
    STDMETHODIMP RaiseError(LONG code) noexcept override;
    STDMETHODIMP Target(LONG n) noexcept override;
    STDMETHODIMP TemplateHex(LONG finger, BSTR* hex) noexcept override;
    STDMETHODIMP SetCompareResult(SHORT verdict, VARIANT score) noexcept override;
    STDMETHODIMP FailNext(BSTR call, LONG hr) noexcept override;
    STDMETHODIMP get_Log(BSTR* log) noexcept override;
    STDMETHODIMP ClearLog() noexcept override;
    STDMETHODIMP get_LiveObjects(LONG* count) noexcept override;
    STDMETHODIMP AutoPlay(BSTR script) noexcept override;
    STDMETHODIMP AutoPlayPause(LONG milliseconds) noexcept override;
    STDMETHODIMP get_Playing(VARIANT_BOOL* playing) noexcept override;
    STDMETHODIMP Raise(LONG dispid, VARIANT argument) noexcept override;
    STDMETHODIMP get_Delivered(LONG* count) noexcept override;
    STDMETHODIMP Make(BSTR name, IDispatch** object) noexcept override;
    STDMETHODIMP get_OperationCount(LONG* count) noexcept override;
    STDMETHODIMP Reset() noexcept override;
    STDMETHODIMP TemplateBytes(LONG finger, VARIANT* bytes) noexcept override;
    STDMETHODIMP TemplatesAnswerImportQuery(VARIANT_BOOL answer) noexcept override;

    STDMETHODIMP Invoke(DISPID id, REFIID, LCID, WORD flags, DISPPARAMS* params, VARIANT* result, EXCEPINFO* info,
                        UINT* bad_argument) noexcept override;
};

}  // namespace tav::sim
