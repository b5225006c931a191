/*
 * Finds and opens HID devices through hidapi, and tracks whether the device opened last is still
 * the same one. Opening by IDs resolves to a path first, so openPath does the checks for both
 * routes. A successful open records the device's address and path. The monitor's callback then
 * compares removed nodes with that path and sets openedRemoved_, which stillAttached reads before
 * it lists the devices again. The calls into hidapi that enumerate or open take one process-wide
 * mutex.
 */
#include "link/HidApiBackend.h"

#include <hidapi/hidapi.h>

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <cwchar>
#include <mutex>
#include <optional>

#include "link/HidApiDevice.h"
#include "protocol/Protocol.h"
#include "link/UdevMonitor.h"

namespace zevir {

namespace {

// hidapi's enumeration and open share process-wide state; several links
// (one per box) may call them from their own threads.
std::mutex& HidApiMutex()
{
    // Built on first use, which C++ makes safe even when several threads arrive together. The
    // mutex is not recursive, so a function holding it must not call enumerate() or openPath().
    static std::mutex mutex;
    return mutex;
}

int Init()
{
    const std::lock_guard lock(HidApiMutex());
    return hid_init();
}

std::string Bounded(const char* text, std::size_t limit)
{
    if (text == nullptr)
        return {};
    // Text with no terminator within the limit is cut there, and strnlen reads no further than
    // that.
    return std::string(text, ::strnlen(text, limit));
}

// The serial number as UTF-8, at most `limit` characters of it.
std::string Utf8(const wchar_t* text, std::size_t limit)
{
    std::string out;
    if (text == nullptr)
        return out;
    // The limit counts input characters, not output bytes, so the result can be up to four times
    // as long. U+00E9 takes the two-byte branch: 0xC0 | 3 gives C3, and 0x80 | 0x29 gives A9.
    // Values from 0x110000 up are dropped.
    for (std::size_t i = 0; i < limit && text[i] != L'\0'; ++i) {
        const auto c = static_cast<std::uint32_t>(text[i]);
        if (c < 0x80) {
            out += static_cast<char>(c);
        } else if (c < 0x800) {
            out += static_cast<char>(0xC0 | (c >> 6));
            out += static_cast<char>(0x80 | (c & 0x3F));
        } else if (c < 0x10000) {
            out += static_cast<char>(0xE0 | (c >> 12));
            out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (c & 0x3F));
        } else if (c < 0x110000) {
            out += static_cast<char>(0xF0 | (c >> 18));
            out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
            out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (c & 0x3F));
        }
    }
    return out;
}

HidDeviceInfo InfoOf(const hid_device_info& d)
{
    return {d.vendor_id, d.product_id, Bounded(d.path, HidDeviceInfo::MaxPathLength),
            Utf8(d.serial_number, HidDeviceInfo::MaxSerialLength)};
}

}  // namespace

HidApiBackend::HidApiBackend()
    : initialised_(Init() == 0)
{
    monitor_ = std::make_unique<UdevMonitor>();
}

HidApiBackend::~HidApiBackend()
{
    // The monitor goes first because its handler captures this object and uses its members.
    monitor_.reset();
    if (initialised_)
        hid_exit();
}

std::vector<HidDeviceInfo> HidApiBackend::enumerate()
{
    std::vector<HidDeviceInfo> found;
    if (!initialised_)
        return found;
    const std::lock_guard lock(HidApiMutex());
    hid_device_info* list = hid_enumerate(0, 0);
    for (hid_device_info* d = list; d != nullptr; d = d->next)
        found.push_back(InfoOf(*d));
    hid_free_enumeration(list);
    return found;
}

std::unique_ptr<HidDevice> HidApiBackend::open(std::uint16_t vendorId, std::uint16_t productId)
{
    if (!initialised_)
        return nullptr;
    // Opened by path, so that later device changes can be told apart from the box's own.
    std::string path;
    {
        // The lock ends with this block, because openPath locks the same mutex again through
        // enumerate(). The path is copied before the list that owns it is freed.
        const std::lock_guard lock(HidApiMutex());
        if (hid_device_info* list = hid_enumerate(vendorId, productId)) {
            path = Bounded(list->path, HidDeviceInfo::MaxPathLength);
            hid_free_enumeration(list);
        }
    }
    if (path.empty())
        return nullptr;
    return openPath(path);
}

std::unique_ptr<HidDevice> HidApiBackend::openPath(const std::string& path, OpenError* error)
{
    OpenError unused = OpenError::None;
    // Lets the code below set a reason unconditionally, even when the caller passed no place for
    // one.
    OpenError& why = error != nullptr ? *error : unused;
    why = OpenError::None;
    std::optional<HidDeviceInfo> info;
    bool attached = false;
    // The loop runs to the end, since a path may be listed more than once: one entry with the
    // box's IDs is enough, whatever the others say. NotABox results only when the path was seen
    // but no entry matched.
    for (HidDeviceInfo& d : enumerate()) {
        if (d.path != path)
            continue;
        attached = true;
        if (d.isBox())
            info = std::move(d);
    }
    if (!info) {
        why = attached ? OpenError::NotABox : OpenError::NotFound;
        return nullptr;
    }
    if (NodeRefused(path.c_str())) {
        why = OpenError::Refused;
        return nullptr;
    }
    NodeLock nodeLock;
    // Taken before the node is opened, so a Busy result leaves the device untouched. Only Busy
    // stops the open; any other result goes on.
    if (nodeLock.Take(path) == NodeLock::Result::Busy) {
        why = OpenError::Busy;
        return nullptr;
    }
    hid_device* handle = nullptr;
    {
        const std::lock_guard lock(HidApiMutex());
        handle = hid_open_path(path.c_str());
    }
    if (handle == nullptr) {
        why = OpenError::Failed;
        return nullptr;
    }
    auto device = std::make_unique<HidApiDevice>(handle, *info);
    device->KeepLock(std::move(nodeLock));
    // Not owned, and used only to compare addresses in stillAttached, so it may outlast the
    // device.
    opened_ = device.get();
    openedPath_ = path;
    openedRemoved_ = false;
    // Drops removals noted before this open. Otherwise an earlier unplugging of the same path
    // would be counted against the new device at the next notice.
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
    const std::lock_guard lock(HidApiMutex());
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
    // errno is looked at only after access() has failed. A node that does not exist gives ENOENT
    // and so does not count as refused.
    return ::access(path, R_OK | W_OK) != 0 && (errno == EACCES || errno == EPERM);
}

void HidApiBackend::setChangeHandler(std::function<void()> handler)
{
    monitor_->setHandler([this, handler = std::move(handler)] {
        // The removals are recorded before the handler runs, because the handler may ask
        // stillAttached, which depends on openedRemoved_.
        for (const std::string& node : monitor_->takeRemoved())
            if (node == openedPath_)
                openedRemoved_ = true;
        if (handler)
            handler();
    });
}

bool HidApiBackend::stillAttached(const HidDevice& device)
{
    // Without an active monitor a removal could go unnoticed, so the answer is no. The flag stays
    // set until the next successful openPath, even if the node is back by then.
    if (&device != opened_ || openedRemoved_ || !monitor_->isActive())
        return false;
    // Removed and added again within one burst of notices counts as replaced,
    // caught above; otherwise the node must still belong to the box.
    bool listed = false;
    const std::lock_guard lock(HidApiMutex());
    if (hid_device_info* list = hid_enumerate(proto::VendorId, proto::ProductId)) {
        for (hid_device_info* d = list; d != nullptr; d = d->next)
            if (d->path != nullptr && openedPath_ == d->path)
                listed = true;
        hid_free_enumeration(list);
    }
    return listed;
}

}  // namespace zevir
