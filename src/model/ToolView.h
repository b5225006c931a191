// The window as the core sees it: every side effect of a core operation on
// what the operator sees goes through this interface, so that tests can put
// a recording fake in place of the real window.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace zevir {

// A box operation that is running: what it does and how far it has got.
struct OperationProgress {
    std::string title;  // "Uploading CH 2 mesh"
    int done = 0;       // reports the box has acknowledged
    int total = 0;      // reports in all; 0 when not known in advance
};

enum class OperationResult { Done, Failed, Aborted };

// How a box operation ended, in words for the operator.
struct OperationOutcome {
    OperationResult result = OperationResult::Done;
    // One line: "Saved to slot 3", "Save to Box: the box did not confirm — slot 3 may be unchanged".
    std::string text;
    // The operator's work did not reach the box (a Save to Box, Load Setting or
    // mesh upload that did not finish): worth more than a status line.
    bool workLost = false;
};

// One of several attached boxes, as Connect offers it.
struct BoxChoice {
    std::string path;
    std::string serial;        // empty when the box has none
    std::uint32_t version = 0; // as the version reply gave it; 0 when not known
};

class ToolView {
public:
    virtual ~ToolView() = default;

    // The off-screen log, one plain line per call.
    virtual void AppendLog(const std::string& line) = 0;
    // A modal message box with an OK button (the only message the tool shows).
    virtual void ShowMessageDialog(const std::string& text, const std::string& caption) = 0;
    // The standard error box for faults that no handler catches.
    virtual void ShowError(const std::string& text) = 0;

    virtual void SetInputResText(const std::string& text) = 0;
    virtual void SetOutputResText(const std::string& text) = 0;
    virtual void SetResInfo(const std::string& text) = 0;

    // LinkBtn caption: UiStringTable 79 when connected, 78 otherwise.
    virtual void SetLinkCaption(bool connected) = 0;
    virtual void SetLinkEnabled(bool enabled) = 0;
    virtual void SelectPage(int index) = 0;
    virtual int ActivePage() const = 0;
    // Index of the selected page counted among the visible pages only.
    virtual int VisibleTabIndex() const = 0;
    virtual void FocusPages() = 0;
    virtual void EdgeBlendFuncEnable(bool visible) = 0;

    virtual void SetChannelButton(int channel, bool enabled, bool down) = 0;
    virtual bool ChannelButtonEnabled(int channel) const = 0;

    // Pushes the current channel's state into every control.
    virtual void UpdataChannelData() = 0;
    // Runs the show handler of the page in front, so that its pattern,
    // cursor and marker state goes to the box for the current channel.
    virtual void RunActivePageShowHandler() {}

    // Several boxes are attached: the one to connect to, as an index into
    // `boxes`, or -1 to connect to none.
    virtual int ChooseBox(const std::vector<BoxChoice>& boxes) { return boxes.empty() ? -1 : 0; }

    // A box operation started or advanced.
    virtual void ShowOperationProgress(const OperationProgress&) {}
    // A box operation ended; no progress is shown after this until the next one.
    virtual void ShowOperationOutcome(const OperationOutcome&) {}
    // The link went up or down or the box reported other resolutions: the
    // window reads what it shows of the link from the tool's state.
    virtual void ShowLinkState() {}

    // Register inspector grid, columns and rows 1..16.
    virtual void SetRegCell(int col, int row, const std::string& text) = 0;
    virtual std::string RegCell(int col, int row) const = 0;
};

}  // namespace zevir
