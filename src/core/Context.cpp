#include "core/Context.h"

#include <chrono>
#include <thread>

namespace zevir {

namespace {

// Until a window is attached, UI side effects go nowhere.
class NullView final : public ToolView {
public:
    void AppendLog(const std::string&) override {}
    void ShowMessageDialog(const std::string&, const std::string&) override {}
    void ShowError(const std::string&) override {}
    void SetInputResText(const std::string&) override {}
    void SetOutputResText(const std::string&) override {}
    void SetResInfo(const std::string&) override {}
    void SetLinkCaption(bool) override {}
    void SetLinkEnabled(bool) override {}
    void SelectPage(int) override {}
    int ActivePage() const override { return 0; }
    int VisibleTabIndex() const override { return 0; }
    void FocusPages() override {}
    void EdgeBlendFuncEnable(bool) override {}
    void SetChannelButton(int, bool, bool) override {}
    bool ChannelButtonEnabled(int) const override { return false; }
    void UpdataChannelData() override {}
    void SetRegCell(int, int, const std::string&) override {}
    std::string RegCell(int, int) const override { return "00"; }
};

NullView nullView;

}  // namespace

Context::Context()
    : view(&nullView)
    , pause([](int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); })
{
}

bool Context::SendIfConnected()
{
    if (!state.connected())
        return false;
    return port.send();
}

bool Context::SendTextCommand(std::string_view mnemonic, int value, Ack ack, int channel)
{
    if (!state.connected())
        return false;
    const int target = channel < 0 ? state.CurrentChannel : channel;
    PutTextCommand(port.report(), static_cast<std::uint8_t>(target & 3), mnemonic, value);
    if (ack == Ack::Awaited)
        state.LinkFlags |= link_flag::Waiting;
    port.send();
    return true;
}

}  // namespace zevir
