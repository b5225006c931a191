// The connection to the box: check-out, the reader thread, LinkFlags, the
// connect and disconnect sequences, device changes and window close.
#pragma once

#include <QObject>

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "link/Context.h"
#include "link/HidDevice.h"
#include "link/ReplyDispatcher.h"

namespace zevir {

class TDevInThread;

class DeviceLink : public QObject {
    Q_OBJECT
public:
    DeviceLink(Context& context, ReplyDispatcher& dispatcher, HidBackend& backend);
    ~DeviceLink() override;

    // Connect or disconnect, chosen by the connected bit.
    void LinkBtnClick();
    // Runs the disconnect first when the link is up.
    void TntFormClose();
    // Devices arrived or left.
    void HidCtlDeviceChange();
    // Enumeration callback: true to go on enumerating.
    bool HidCtlEnumerate(const HidDeviceInfo& info);
    // Enumerates now (at start and after each device change).
    void Enumerate();

    void DisConnect();
    void BackToNormal();

    void GetVersion();
    void GetInformation();

    bool hasDevice() const { return device_ != nullptr; }

    // The box the next connect opens, by its path; empty: the only one
    // attached, or the one the operator chooses when there are several.
    void SetDevicePath(std::string path) { devicePath_ = std::move(path); }
    // Why the last connect opened nothing (None when it opened a box).
    HidBackend::OpenError openError() const { return openError_; }
    bool readerRunning() const;

    // Run after the link has gone down (operator, device change or close), so
    // that running chains can end and waits can stop.
    void AddLinkDownHandler(std::function<void()> handler);

    // What sets up the box's node for the user at the seat, as the README says.
    static constexpr const char* UdevRule = "packaging/70-zevir2.rules";
    static constexpr const char* UdevInstallCommand =
        "sudo cp packaging/70-zevir2.rules /etc/udev/rules.d/";
    static constexpr const char* UdevReloadCommand =
        "sudo udevadm control --reload-rules && sudo udevadm trigger";

    static constexpr int VersionGapMs = 50;
    static constexpr int BackToNormalPauseMs = 1000;

private:
    void Connect();
    void Disconnect();
    void ReleaseDevice();
    void NotifyLinkDown();
    // The path to open: the set one, or the operator's choice among several
    // boxes. False when the operator chose none.
    bool PickPath(std::string& path);
    // The box is attached but its node is closed to this user.
    void ReportAccessRefused(const std::string& node);

    Context& ctx_;
    ReplyDispatcher& dispatcher_;
    HidBackend& backend_;
    std::unique_ptr<HidDevice> device_;
    std::unique_ptr<TDevInThread> reader_;
    std::vector<std::function<void()>> linkDownHandlers_;
    std::string devicePath_;
    HidBackend::OpenError openError_ = HidBackend::OpenError::None;
    // Firmware versions of the boxes connected to in this run, by path.
    std::map<std::string, std::uint32_t> versions_;
};

}  // namespace zevir
