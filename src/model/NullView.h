// A window that shows nothing: where the core runs without one (the command
// line, fuzzing, benchmarks) its side effects on the view go nowhere.
#pragma once

#include "model/ToolView.h"

namespace zevir {

class NullView : public ToolView {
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

}  // namespace zevir
