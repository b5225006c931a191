#include "link/DeviceLink.h"

#include <array>
#include <cstdio>

#include "link/TDevInThread.h"
#include "protocol/Format.h"

namespace zevir {

namespace {

constexpr std::array<RegisterPair, 13> NormalDisplayPairs{{
    {proto::reg::BankSelect, proto::reg::CursorBank},
    {proto::reg::NormalDisplay0, proto::reg::NormalDisplayValue},
    {proto::reg::NormalDisplay1, proto::reg::NormalDisplayValue},
    {proto::reg::NormalDisplay2, proto::reg::NormalDisplayValue},
    {proto::reg::NormalDisplay3, proto::reg::NormalDisplayValue},
    {proto::reg::CursorDisplay, proto::reg::CursorHidden},
    {proto::reg::BankSelect, proto::reg::CursorColourBank},
    {proto::reg::CursorRed, proto::CursorColours[1].red},
    {proto::reg::CursorGreen, proto::CursorColours[1].green},
    {proto::reg::CursorBlue, proto::CursorColours[1].blue},
    {proto::reg::BankSelect, proto::reg::PatternBank},
    {proto::reg::Pattern, proto::pattern::Off},
    {proto::reg::BankSelect, proto::reg::MainBank},
}};

std::string Hex4Line(const char* format, unsigned a, unsigned b)
{
    char buf[64];
    std::snprintf(buf, sizeof buf, format, a, b);
    return buf;
}

} // namespace

DeviceLink::DeviceLink(Context& context, ReplyDispatcher& dispatcher, HidBackend& backend)
    : ctx_(context)
    , dispatcher_(dispatcher)
    , backend_(backend)
{
    backend_.setChangeHandler([this] { HidCtlDeviceChange(); });
    // A reply the reader has read counts as the box's answer, however long
    // this thread took to come to it.
    ctx_.heldReply = [this] {
        return reader_ != nullptr ? reader_->HeldReply() : std::optional<std::uint32_t>();
    };
}

DeviceLink::~DeviceLink()
{
    ctx_.heldReply = nullptr;
    backend_.setChangeHandler({});
    ReleaseDevice();
}

bool DeviceLink::readerRunning() const
{
    return reader_ != nullptr && reader_->isRunning();
}

void DeviceLink::AddLinkDownHandler(std::function<void()> handler)
{
    linkDownHandlers_.push_back(std::move(handler));
}

void DeviceLink::LinkBtnClick()
{
    if (ctx_.state.connected())
        Disconnect();
    else
        Connect();
}

void DeviceLink::TntFormClose()
{
    if (ctx_.state.connected())
        LinkBtnClick();
    // A link marked down by a device change may still hold the device.
    ReleaseDevice();
}

void DeviceLink::Connect()
{
    // A device left over from a connection that a device change ended is
    // given back first: the box is never held twice, one reader at most.
    ReleaseDevice();
    std::string path;
    if (!PickPath(path)) {
        ctx_.ui().SetLinkCaption(false);
        return;
    }
    openError_ = HidBackend::OpenError::None;
    device_ = path.empty() ? backend_.open(proto::VendorId, proto::ProductId)
                           : backend_.openPath(path, &openError_);
    if (device_ == nullptr) {
        // Nothing was obtained: the link stays down and nothing is written.
        ctx_.ui().SetLinkCaption(false);
        if (openError_ == HidBackend::OpenError::None)
            openError_ = HidBackend::OpenError::NotFound;
        const std::string node = openError_ == HidBackend::OpenError::Refused
                                     ? path
                                     : backend_.refusedNode(proto::VendorId, proto::ProductId);
        if (!node.empty())
            openError_ = HidBackend::OpenError::Refused;
        if (openError_ == HidBackend::OpenError::Busy) {
            const std::string text = "Box not opened: another program holds " + path;
            ctx_.ui().AppendLog(text);
            ctx_.ui().ShowOperationOutcome({OperationResult::Failed, text, false});
        } else if (node.empty()) {
            ctx_.ui().AppendLog("Box not found");
            ctx_.ui().ShowOperationOutcome({OperationResult::Failed, "Box not found", false});
        } else {
            ReportAccessRefused(node);
        }
        return;
    }

    ctx_.ui().SetLinkCaption(true);
    ctx_.ui().SelectPage(0);
    // Nothing can still be on its way from an earlier connection.
    ctx_.state.LinkFlags = link_flag::Connected;
    ctx_.state.FirmwareVersion = 0;
    ctx_.port.attach(device_.get());
    ctx_.ui().ShowLinkState();

    const HidDeviceInfo ids = device_->attributes();
    ctx_.ui().AppendLog(Hex4Line("VID:%04X PID:%04X", ids.vendorId, ids.productId));
    char line[64];
    std::snprintf(line, sizeof line, "Dev->Caps.OutputReportByteLength:%04X",
                  static_cast<unsigned>(device_->outputReportLength()));
    ctx_.ui().AppendLog(line);
    device_->flush();

    reader_ = std::make_unique<TDevInThread>(
        *device_, [this](InputReport& report) { dispatcher_.ProcessReply(report); });
    reader_->start();

    GetVersion();
    ctx_.Pause(VersionGapMs);
    GetInformation();
    ctx_.ui().FocusPages();
}

void DeviceLink::Disconnect()
{
    BackToNormal();
    for (auto& ch : ctx_.state.channels) {
        ch.UndoStore.clear();
        ch.UndoPos = 0;
    }
    ctx_.ui().SetLinkCaption(false);
    ctx_.state.LinkFlags &= static_cast<std::uint8_t>(~link_flag::Connected);
    ReleaseDevice();
    DisConnect();
    NotifyLinkDown();
}

bool DeviceLink::PickPath(std::string& path)
{
    path = devicePath_;
    if (!path.empty())
        return true;
    const std::vector<HidDeviceInfo> boxes = backend_.boxes();
    if (boxes.size() < 2)
        return true;
    std::vector<BoxChoice> choices;
    for (const HidDeviceInfo& box : boxes) {
        const auto known = versions_.find(box.path);
        choices.push_back({box.path, box.serial, known != versions_.end() ? known->second : 0});
    }
    const int chosen = ctx_.ui().ChooseBox(choices);
    if (chosen < 0 || static_cast<std::size_t>(chosen) >= boxes.size())
        return false;
    path = boxes[static_cast<std::size_t>(chosen)].path;
    return true;
}

void DeviceLink::ReleaseDevice()
{
    // The firmware a box reported is shown when Connect asks which box.
    if (device_ != nullptr && ctx_.state.FirmwareVersion != 0)
        versions_[device_->attributes().path] = ctx_.state.FirmwareVersion;
    // Taken out first: stopping the reader runs events, and a device change
    // handled among them releases again, finding nothing left to release.
    std::unique_ptr<TDevInThread> reader = std::move(reader_);
    std::unique_ptr<HidDevice> device = std::move(device_);
    ctx_.port.detach();
    if (reader != nullptr && !reader->StopAndWait()) {
        // Released from inside a reply's handler (a device change during the
        // message box of a reply): the reader waits for that handler, which
        // is still on the stack with its report, and ends once it returns.
        // It is freed then; it reads nothing more, so the device can go now.
        TDevInThread* waiting = reader.release();
        connect(waiting, &QThread::finished, waiting, &QObject::deleteLater);
    }
    reader.reset();
    device.reset();
}

void DeviceLink::ReportAccessRefused(const std::string& node)
{
    const std::string lines[] = {
        "The box is attached (" + node + "), but this user may not open it.",
        "Install the udev rule " + std::string(UdevRule) + " once:",
        "    " + std::string(UdevInstallCommand),
        "    " + std::string(UdevReloadCommand),
        "then unplug and plug the box again.",
    };
    std::string text;
    for (const std::string& line : lines) {
        ctx_.ui().AppendLog(line);
        text += (text.empty() ? "" : "\n") + line;
    }
    ctx_.ui().ShowOperationOutcome(
        {OperationResult::Failed,
         "Box not opened: no permission for " + node + " - install " + UdevRule, false});
    ctx_.ui().ShowMessageDialog(text, "Zevir2");
}

void DeviceLink::NotifyLinkDown()
{
    // No reply can clear the waiting bit once the link is down.
    ctx_.state.LinkFlags &= static_cast<std::uint8_t>(~link_flag::Waiting);
    for (auto& handler : linkDownHandlers_)
        handler();
}

void DeviceLink::DisConnect()
{
    ctx_.ui().SetResInfo("^__^");
    for (int ch = ChannelCount - 1; ch >= 0; --ch)
        ctx_.ui().SetChannelButton(ch, false, false);
    ctx_.ui().SelectPage(0);
    ctx_.ui().EdgeBlendFuncEnable(true);
    ctx_.ui().SetOutputResText("----x----");
    ctx_.ui().SetInputResText("----x----");
    for (int row = 1; row <= 16; ++row)
        for (int col = 1; col <= 16; ++col)
            ctx_.ui().SetRegCell(col, row, "00");
    ctx_.state.RegCommitPending = false;
    ctx_.ui().ShowLinkState();
}

void DeviceLink::BackToNormal()
{
    if (!ctx_.state.connected())
        return;
    for (auto& ch : ctx_.state.channels)
        ch.PatternIndex = 0;
    for (int ch = 0; ch < ChannelCount; ++ch) {
        if (!ctx_.ui().ChannelButtonEnabled(ch))
            continue;
        PutRegisterWrite(ctx_.port.report(), static_cast<std::uint8_t>(ch), NormalDisplayPairs);
        ctx_.port.send();
    }
    // A pause on this thread even while a paced operation holds the
    // operator's lines: the link goes down right after it.
    ctx_.pause(BackToNormalPauseMs);
}

void DeviceLink::HidCtlDeviceChange()
{
    // Another device (a mouse, a keyboard) came or went: the box's link and
    // whatever it is doing go on.
    if (device_ != nullptr && ctx_.state.connected() && backend_.stillAttached(*device_))
        return;
    ctx_.ui().SetLinkEnabled(false);
    ctx_.ui().SetLinkCaption(false);
    const bool wasConnected = ctx_.state.connected();
    ctx_.state.LinkFlags &= static_cast<std::uint8_t>(~link_flag::Connected);
    // The box may be the device that left: stop reading and give it back.
    ReleaseDevice();
    DisConnect();
    if (wasConnected) {
        // Said before the running operations say how they ended.
        ctx_.ui().ShowOperationOutcome(
            {OperationResult::Aborted, "Link down: a USB device came or went", false});
        NotifyLinkDown();
    }
    Enumerate();
}

bool DeviceLink::HidCtlEnumerate(const HidDeviceInfo& info)
{
    if (info.vendorId == proto::VendorId && info.productId == proto::ProductId) {
        ctx_.ui().SetLinkEnabled(true);
        return false;
    }
    return true;
}

void DeviceLink::Enumerate()
{
    for (const HidDeviceInfo& info : backend_.enumerate())
        if (!HidCtlEnumerate(info))
            break;
}

void DeviceLink::GetVersion()
{
    BeginCommand(ctx_.port.report(), proto::cmd::GetVersion);
    ctx_.port.send();
}

void DeviceLink::GetInformation()
{
    if (!ctx_.state.connected())
        return;
    PutChannelCommand(ctx_.port.report(), proto::cmd::GetInformation,
                      static_cast<std::uint8_t>(ctx_.state.CurrentChannel));
    ctx_.port.send();
}

} // namespace zevir
