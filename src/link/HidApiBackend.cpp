#include "link/HidApiBackend.h"

#include <hidapi/hidapi.h>

#include <unistd.h>

#include <algorithm>
#include <cerrno>

#include "link/HidApiDevice.h"
#include "link/Protocol.h"
#include "link/UdevMonitor.h"

namespace zevir {

HidApiBackend::HidApiBackend() : initialised_(hid_init() == 0)
{
    monitor_ = std::make_unique<UdevMonitor>();
}

HidApiBackend::~HidApiBackend()
{
    monitor_.reset();
    if (initialised_)
        hid_exit();
}

std::vector<HidDeviceInfo> HidApiBackend::enumerate()
{
    std::vector<HidDeviceInfo> found;
    if (!initialised_)
        return found;
    hid_device_info* list = hid_enumerate(0, 0);
    for (hid_device_info* d = list; d != nullptr; d = d->next)
        found.push_back({d->vendor_id, d->product_id});
    hid_free_enumeration(list);
    return found;
}

std::unique_ptr<HidDevice> HidApiBackend::open(std::uint16_t vendorId, std::uint16_t productId)
{
    if (!initialised_)
        return nullptr;
    // Opened by path, so that later device changes can be told apart from the box's own.
    std::string path;
    if (hid_device_info* list = hid_enumerate(vendorId, productId)) {
        if (list->path != nullptr)
            path = list->path;
        hid_free_enumeration(list);
    }
    if (path.empty())
        return nullptr;
    hid_device* handle = hid_open_path(path.c_str());
    if (handle == nullptr)
        return nullptr;
    auto device = std::make_unique<HidApiDevice>(handle, HidDeviceInfo{vendorId, productId});
    opened_ = device.get();
    openedPath_ = path;
    openedRemoved_ = false;
    monitor_->takeRemoved();
    return device;
}

std::string HidApiBackend::refusedNode(std::uint16_t vendorId, std::uint16_t productId)
{
    std::string refused;
    if (!initialised_)
        return refused;
    // Enumeration reads sysfs, which anyone may: it lists the box even when
    // its hidraw node is closed to this user.
    hid_device_info* list = hid_enumerate(vendorId, productId);
    for (hid_device_info* d = list; d != nullptr; d = d->next) {
        if (d->path != nullptr && NodeRefused(d->path)) {
            refused = d->path;
            break;
        }
    }
    hid_free_enumeration(list);
    return refused;
}

bool HidApiBackend::NodeRefused(const char* path)
{
    return ::access(path, R_OK | W_OK) != 0 && (errno == EACCES || errno == EPERM);
}

void HidApiBackend::setChangeHandler(std::function<void()> handler)
{
    monitor_->setHandler([this, handler = std::move(handler)] {
        for (const std::string& node : monitor_->takeRemoved())
            if (node == openedPath_)
                openedRemoved_ = true;
        if (handler)
            handler();
    });
}

bool HidApiBackend::stillAttached(const HidDevice& device)
{
    if (&device != opened_ || openedRemoved_ || !monitor_->isActive())
        return false;
    // Removed and added again within one burst of notices counts as replaced,
    // caught above; otherwise the node must still belong to the box.
    bool listed = false;
    if (hid_device_info* list = hid_enumerate(proto::VendorId, proto::ProductId)) {
        for (hid_device_info* d = list; d != nullptr; d = d->next)
            if (d->path != nullptr && openedPath_ == d->path)
                listed = true;
        hid_free_enumeration(list);
    }
    return listed;
}

}  // namespace zevir
