// Watches udev for hidraw devices arriving or leaving and calls a handler on
// the thread that created the monitor.
#pragma once

#include <QObject>

#include <functional>
#include <string>
#include <utility>
#include <vector>

struct udev;
struct udev_monitor;
class QSocketNotifier;

namespace zevir {

class UdevMonitor : public QObject {
    Q_OBJECT
public:
    UdevMonitor();
    ~UdevMonitor() override;

    void setHandler(std::function<void()> handler) { handler_ = std::move(handler); }
    // Device nodes ("/dev/hidraw3") removed since the last call.
    std::vector<std::string> takeRemoved() { return std::exchange(removed_, {}); }
    bool isActive() const { return notifier_ != nullptr; }

private:
    void onReadable();

    udev* udev_ = nullptr;
    udev_monitor* monitor_ = nullptr;
    QSocketNotifier* notifier_ = nullptr;
    std::function<void()> handler_;
    std::vector<std::string> removed_;
};

}  // namespace zevir
