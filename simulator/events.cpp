#include "simulator/events.h"

#include "sdk/identifiers.h"
#include "simulator/com/values.h"
#include "simulator/failure.h"
#include "simulator/operation_object.h"
#include "simulator/sample_image.h"
#include "simulator/template_object.h"

namespace tav::sim {

HRESULT raise_event(operation_core& op, DISPID id, const VARIANT& argument) noexcept {
    the_state().delivered = op.events().fire(id, argument);
    return S_OK;
}

HRESULT raise_sample_ready(operation_core& op, long look) noexcept {
    return guarded([&] {
        auto sample = make<sample_image>(look);
        const auto argument = unique_variant::of_dispatch(sample.detach());
        return raise_event(op, sdk::dispid_sample_ready, argument.get());
    });
}

HRESULT raise_sample_quality(operation_core& op, long code) noexcept {
    return raise_event(op, sdk::dispid_sample_quality, unique_variant::of_i4(code).get());
}

HRESULT raise_done(operation_core& op, long finger) noexcept {
    return guarded([&] {
        IDispatch* object = nullptr;
        if (finger >= 0)
            object = make<template_object>(finger).detach();
        else if (finger == -2)
            object = make<not_a_template>().detach();
        const auto argument = unique_variant::of_dispatch(object);
        return raise_event(op, sdk::dispid_done, argument.get());
    });
}

HRESULT raise_error(operation_core& op, long code) noexcept {
    return raise_event(op, sdk::dispid_error, unique_variant::of_i4(code).get());
}

}  // namespace tav::sim
