#pragma once
// Holds a reference to an object for one scope, so that code running inside
// it survives a caller that releases the object meanwhile (a host releasing a
// control from inside its event handler).
#include <windows.h>

#include <unknwn.h>

#include "framework/com_ptr.h"

namespace tav {

class keep_alive {
public:
    explicit keep_alive(IUnknown* object) noexcept : ref_(com_ptr<IUnknown>::from(object)) {}
    keep_alive(const keep_alive&) = delete;
    keep_alive& operator=(const keep_alive&) = delete;

private:
    com_ptr<IUnknown> ref_;
};

}  // namespace tav
