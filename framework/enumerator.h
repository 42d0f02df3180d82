#pragma once
// IEnumXxx over a snapshot taken when the enumerator is made. Clones share
// the snapshot; each item handed out is the caller's own reference.
#include "framework/implements.h"

#include <memory>
#include <vector>

namespace tav {

// Stored is what the snapshot keeps; Item is what Next hands out, made by
// hand_out (which adds the caller's reference).
template <class Enum, class Item, class Stored, Item (*hand_out)(const Stored&)>
class snapshot_enumerator final : public implements<snapshot_enumerator<Enum, Item, Stored, hand_out>, Enum> {
public:
    explicit snapshot_enumerator(std::shared_ptr<const std::vector<Stored>> items, size_t position = 0) noexcept
        : items_(std::move(items)), position_(position) {}

    HRESULT Next(inside, ULONG count, Item* out, ULONG* fetched) {
        if (fetched) *fetched = 0;
        if (!out || (count != 1 && !fetched)) return E_POINTER;
        ULONG n = 0;
        while (n < count && position_ < items_->size()) out[n++] = hand_out((*items_)[position_++]);
        if (fetched) *fetched = n;
        return n == count ? S_OK : S_FALSE;
    }
    HRESULT Skip(inside, ULONG count) {
        const size_t left = items_->size() - position_;
        if (count > left) {
            position_ = items_->size();
            return S_FALSE;
        }
        position_ += count;
        return S_OK;
    }
    HRESULT Reset(inside) {
        position_ = 0;
        return S_OK;
    }
    HRESULT Clone(inside, Enum** out) {
        if (!out) return E_POINTER;
        *out = nullptr;
        try {
            *out = make<snapshot_enumerator>(items_, position_).detach();
            return S_OK;
        } catch (...) {
            return E_OUTOFMEMORY;
        }
    }

private:
    std::shared_ptr<const std::vector<Stored>> items_;
    size_t position_;
};

}  // namespace tav
