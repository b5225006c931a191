/*
 * Recognises the box by its vendor and product IDs, and filters a backend's enumeration down to
 * such devices, keeping their order.
 */
#include "link/HidDevice.h"

#include "protocol/Protocol.h"

namespace zevir {

bool HidDeviceInfo::isBox() const
{
    return vendorId == proto::VendorId && productId == proto::ProductId;
}

std::vector<HidDeviceInfo> HidBackend::boxes()
{
    std::vector<HidDeviceInfo> found;
    for (HidDeviceInfo& info : enumerate())
        if (info.isBox())
            found.push_back(std::move(info));
    return found;
}

} // namespace zevir
