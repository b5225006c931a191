#include "link/UdevMonitor.h"

#include <libudev.h>

#include <QSocketNotifier>

#include <string_view>

namespace zevir {

UdevMonitor::UdevMonitor()
{
    udev_ = udev_new();
    if (udev_ == nullptr)
        return;
    monitor_ = udev_monitor_new_from_netlink(udev_, "udev");
    if (monitor_ == nullptr)
        return;
    if (udev_monitor_filter_add_match_subsystem_devtype(monitor_, "hidraw", nullptr) < 0 ||
        udev_monitor_enable_receiving(monitor_) < 0)
        return;
    const int fd = udev_monitor_get_fd(monitor_);
    if (fd < 0)
        return;
    notifier_ = new QSocketNotifier(fd, QSocketNotifier::Read, this);
    connect(notifier_, &QSocketNotifier::activated, this, &UdevMonitor::onReadable);
}

UdevMonitor::~UdevMonitor()
{
    delete notifier_;
    if (monitor_ != nullptr)
        udev_monitor_unref(monitor_);
    if (udev_ != nullptr)
        udev_unref(udev_);
}

void UdevMonitor::onReadable()
{
    // Drain every queued event; one notice per burst is enough for the tool.
    bool changed = false;
    while (udev_device* dev = udev_monitor_receive_device(monitor_)) {
        changed = true;
        const char* action = udev_device_get_action(dev);
        const char* node = udev_device_get_devnode(dev);
        if (action != nullptr && node != nullptr && std::string_view(action) == "remove")
            removed_.emplace_back(node);
        udev_device_unref(dev);
    }
    if (changed && handler_)
        handler_();
}

}  // namespace zevir
