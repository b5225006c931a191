// Watches udev for hidraw devices arriving or leaving and calls a handler on
// the thread that created the monitor.
#pragma once

#include <QObject>

#include <functional>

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
    bool isActive() const { return notifier_ != nullptr; }

private:
    void onReadable();

    udev* udev_ = nullptr;
    udev_monitor* monitor_ = nullptr;
    QSocketNotifier* notifier_ = nullptr;
    std::function<void()> handler_;
};

}  // namespace zevir
