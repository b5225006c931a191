// The one window of the tool: the page control with its seven pages, the
// right-hand panel and the off-screen log. It composes the pages and shows
// what the core says through the ToolView interface; the pages' handlers
// live with their subsystems.
#pragma once

#include <QPointer>
#include <QWidget>

#include <vector>

#include "model/ToolView.h"
#include "widgets/PageShowFilter.h"

class QMessageBox;
class QPlainTextEdit;
class QTabWidget;

namespace zevir {

class EdgeBlend1Page;
class EdgeBlend2Page;
class EdgeBlendController;
class HelpDialog;
class LanguageTables;
class LogWindow;
class MaskPage;
class PageController;
class PreviewWindow;
class AlignWindow;
class CloseGuard;
class RegisterPage;
class RegisterPageController;
class RightPanel;
class RightPanelController;
class ShortcutFilter;
class StatusLine;
class Tool;
class UniformityController;
class UniformityPage;
class VideoWallController;
class VideoWallPage;
class WarpAdjustController;
class WarpAdjustPage;

class TMainForm : public QWidget, public ToolView {
    Q_OBJECT
  public:
    // Page indexes of PCMain.
    enum Page {
        PageWarpAdjust = 0,
        PageVideoWall = 1,
        PageEdgeBlend1 = 2,
        PageEdgeBlend2 = 3,
        PageUniformity = 4,
        PageMask = 5,
        PageRegisters = 6,
    };
    static constexpr int ClientWidth = 672;
    static constexpr int ClientHeight = 410;
    // The status line runs along the bottom, below the client area.
    static int WindowHeight();
    // Bytes of one channel's control grid, logged at start-up.
    static constexpr int ControlGridBytes = 2312;

    TMainForm(Tool& tool, LanguageTables& languages, QWidget* parent = nullptr);
    ~TMainForm() override;

    // Makes the register page reachable for service staff.
    void ShowServicePage();
    // Opens the output preview (or brings it to the front).
    void ShowPreview();
    void ShowAlign();

    void ApplyLanguage();
    // The operator picked entry `index` of UIComboBox.
    void UIComboBoxChange(int index);

    // The log text in a window of its own, and the list of every key.
    void ShowLog();
    void ShowHelp();
    // Renders the window as it is now into a PNG file.
    bool SaveScreenshot(const QString& path);

    // ToolView
    void AppendLog(const std::string& line) override;
    void ShowMessageDialog(const std::string& text, const std::string& caption) override;
    void ShowError(const std::string& text) override;
    void SetInputResText(const std::string& text) override;
    void SetOutputResText(const std::string& text) override;
    void SetResInfo(const std::string& text) override;
    void SetLinkCaption(bool connected) override;
    void SetLinkEnabled(bool enabled) override;
    void SelectPage(int index) override;
    int ActivePage() const override;
    int VisibleTabIndex() const override;
    void FocusPages() override;
    void EdgeBlendFuncEnable(bool visible) override;
    void SetChannelButton(int channel, bool enabled, bool down) override;
    bool ChannelButtonEnabled(int channel) const override;
    void UpdataChannelData() override;
    void RunActivePageShowHandler() override;
    void ShowOperationProgress(const OperationProgress& progress) override;
    void ShowOperationOutcome(const OperationOutcome& outcome) override;
    void ShowLinkState() override;
    int ChooseBox(const std::vector<BoxChoice>& boxes) override;
    void SetRegCell(int col, int row, const std::string& text) override;
    std::string RegCell(int col, int row) const override;

    QTabWidget* PCMain;
    WarpAdjustPage* TabWarpAdjust;
    VideoWallPage* TabVideoWall;
    EdgeBlend1Page* TabEdgeBlend1;
    EdgeBlend2Page* TabEdgeBlend2;
    UniformityPage* TabUniformity;
    MaskPage* Mask;
    RegisterPage* TntTabSheet2;
    RightPanel* Panel;
    WarpAdjustController* warpController;
    EdgeBlendController* edgeBlendController;
    UniformityController* uniformityController;
    VideoWallController* videoWallController;
    RegisterPageController* registerController;
    RightPanelController* panelController;
    ShortcutFilter* Shortcuts;
    QPlainTextEdit* TntMemo1;
    StatusLine* Status;
    // Open while an outcome that lost work is shown; later ones join it.
    QPointer<QMessageBox> LostWorkBox;
    QPointer<LogWindow> LogView;
    QPointer<HelpDialog> KeyHelp;
    PreviewWindow* Preview = nullptr; // created when first opened
    AlignWindow* Align = nullptr;     // likewise

    Tool& tool() { return tool_; }
    LanguageTables& languages() { return languages_; }

    // Asks before the window closes on a box that is still busy.
    CloseGuard* Closing = nullptr;

  protected:
    void closeEvent(QCloseEvent* event) override;

  private:
    void TntFormCreate();
    // Adds a page controller to the list and lets it hear when its pages are shown.
    template <typename Controller> void Plug(Controller* controller)
    {
        controllers_.push_back(controller);
        PageShowFilter::Install(*controller, controller);
    }

    // Every page's controller, in the order a channel is shown on the pages.
    std::vector<PageController*> controllers_;

    Tool& tool_;
    LanguageTables& languages_;
};

} // namespace zevir
