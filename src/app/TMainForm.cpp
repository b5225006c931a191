#include "app/TMainForm.h"

#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QGuiApplication>
#include <QLabel>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QShortcut>
#include <QSignalBlocker>
#include <QTabWidget>
#include <QToolButton>

#include "app/BoxChooser.h"
#include "app/CloseGuard.h"
#include "app/HelpDialog.h"
#include "app/LanguageApplier.h"
#include "app/LogWindow.h"
#include "app/RightPanel.h"
#include "app/RightPanelController.h"
#include "app/ShortcutFilter.h"
#include "app/ShortcutHelp.h"
#include "app/StatusLine.h"
#include "app/lang/LanguageTables.h"
#include "model/ChannelDefaults.h"
#include "tool/Tool.h"
#include "ui/align/AlignSources.h"
#include "ui/align/AlignWindow.h"
#include "ui/blend/EdgeBlend1Page.h"
#include "ui/blend/EdgeBlend2Page.h"
#include "ui/blend/EdgeBlendController.h"
#include "ui/preview/PreviewWindow.h"
#include "ui/service/RegisterPage.h"
#include "ui/service/RegisterPageController.h"
#include "ui/uniformity/UniformityController.h"
#include "ui/uniformity/UniformityPage.h"
#include "ui/videowall/MaskPage.h"
#include "ui/videowall/VideoWallController.h"
#include "ui/videowall/VideoWallPage.h"
#include "ui/warp/WarpAdjustController.h"
#include "ui/warp/WarpAdjustPage.h"
#include "widgets/BackgroundTask.h"
#include "widgets/PageShowFilter.h"
#include "widgets/TBitBtnEZ.h"

namespace zevir {

namespace {

QString Text(const std::string& s)
{
    return QString::fromStdString(s);
}

} // namespace

TMainForm::TMainForm(Tool& tool, LanguageTables& languages, QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                          Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                          Qt::WindowCloseButtonHint | Qt::WindowContextHelpButtonHint |
                          Qt::WindowStaysOnTopHint)
    , tool_(tool)
    , languages_(languages)
{
    setObjectName(QStringLiteral("MainForm"));
    setWindowTitle(QStringLiteral("Zevir2 BETA 15"));
    setFixedSize(ClientWidth, WindowHeight());
    setBackgroundRole(QPalette::Button);
    setAutoFillBackground(true);
    QFont face(QStringLiteral("Segoe UI"));
    face.setPixelSize(13);
    setFont(face);

    PCMain = new QTabWidget(this);
    PCMain->setObjectName(QStringLiteral("PCMain"));
    PCMain->setGeometry(5, 2, 545, 403);
    TabWarpAdjust = new WarpAdjustPage;
    TabVideoWall = new VideoWallPage;
    TabEdgeBlend1 = new EdgeBlend1Page;
    TabEdgeBlend2 = new EdgeBlend2Page;
    TabUniformity = new UniformityPage;
    Mask = new MaskPage;
    TntTabSheet2 = new RegisterPage;
    PCMain->addTab(TabWarpAdjust, QStringLiteral("Warp Adjust"));
    PCMain->addTab(TabVideoWall, QStringLiteral("Video Wall"));
    PCMain->addTab(TabEdgeBlend1, QStringLiteral("Edge Blend 1"));
    PCMain->addTab(TabEdgeBlend2, QStringLiteral("Edge Blend 2"));
    PCMain->addTab(TabUniformity, QStringLiteral("Uniformity"));
    PCMain->addTab(Mask, QStringLiteral("Mask"));
    PCMain->addTab(TntTabSheet2, QStringLiteral("Dezod Reg"));
    Mask->setEnabled(false);
    TntTabSheet2->setEnabled(false);
    // Before the first view refresh, so that it runs the handlers of the sliders it sets.
    // In the order in which a channel is shown: warp, blend, uniformity, video wall.
    QComboBox* patternSel = TabWarpAdjust->CBPatternSel;
    Plug(warpController = new WarpAdjustController(tool_, *TabWarpAdjust, this));
    Plug(edgeBlendController =
             new EdgeBlendController(tool_, *TabEdgeBlend1, *TabEdgeBlend2, patternSel, this));
    Plug(uniformityController = new UniformityController(tool_, *TabUniformity, patternSel, this));
    Plug(videoWallController =
             new VideoWallController(tool_, *TabVideoWall, Mask, patternSel, this));
    Plug(registerController = new RegisterPageController(tool_.inspector(), *TntTabSheet2, this));

    Panel = new RightPanel(this);
    panelController = new RightPanelController(tool_, *Panel, this, this);
    // Every key reaches the shortcuts before the focused control.
    Shortcuts = new ShortcutFilter(*this, *warpController, *uniformityController, this);
    qApp->installEventFilter(Shortcuts);

    // The log lies below the client area: kept for diagnosis, never seen.
    TntMemo1 = new QPlainTextEdit(this);
    TntMemo1->setObjectName(QStringLiteral("TntMemo1"));
    TntMemo1->setGeometry(8, 432, 561, 89);
    TntMemo1->setReadOnly(true);
    TntMemo1->setEnabled(false);
    TntMemo1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    TntMemo1->appendPlainText(QStringLiteral("TntMemo1"));

    Status = new StatusLine(ClientWidth, this);
    Status->move(0, ClientHeight);
    connect(Status->LogButton, &QToolButton::clicked, this, &TMainForm::ShowLog);
    connect(Status->HelpButton, &QToolButton::clicked, this, &TMainForm::ShowHelp);
    // A file that takes a while to read or write can be cancelled from the status line.
    BackgroundTask* fileWork = panelController->fileWork();
    connect(fileWork, &BackgroundTask::slow, Status, [this] { Status->ShowCancel(true); });
    connect(fileWork, &BackgroundTask::ended, Status, [this] { Status->ShowCancel(false); });
    connect(Status->CancelButton, &QToolButton::clicked, fileWork, &BackgroundTask::Cancel);
    // Taken before the page shortcuts, so they work on every page.
    connect(new QShortcut(ShortcutHelp::LogKey(), this), &QShortcut::activated, this,
            &TMainForm::ShowLog);
    connect(new QShortcut(ShortcutHelp::HelpKey(), this), &QShortcut::activated, this,
            &TMainForm::ShowHelp);

    connect(Panel->LinkBtn, &QPushButton::clicked, this, [this] { tool_.link().LinkBtnClick(); });
    // activated: only the operator's pick, also of the entry already shown.
    connect(Panel->UIComboBox, &QComboBox::activated, this, &TMainForm::UIComboBoxChange);

    // BtnGridRight is the window's cancel button: Esc presses it while its page is in front.
    auto* cancel = new QShortcut(QKeySequence(Qt::Key_Escape), this);
    connect(cancel, &QShortcut::activated, this, [this] {
        if (PCMain->currentWidget() == TabWarpAdjust && TabWarpAdjust->BtnGridRight->isEnabled())
            TabWarpAdjust->BtnGridRight->click();
    });

    // The output preview: the panel's button and F2, which no shortcut of the pages uses.
    connect(Panel->BtnPreview, &QPushButton::clicked, this, &TMainForm::ShowPreview);
    auto* preview = new QShortcut(ShortcutHelp::PreviewKey(), this);
    connect(preview, &QShortcut::activated, this, &TMainForm::ShowPreview);

    // Camera alignment: the panel's button and F3.
    connect(Panel->BtnAlign, &QPushButton::clicked, this, &TMainForm::ShowAlign);
    connect(new QShortcut(ShortcutHelp::AlignKey(), this), &QShortcut::activated, this,
            &TMainForm::ShowAlign);

    Closing = new CloseGuard(*this, tool_);

    tool_.SetView(this);
    TntFormCreate();

    if (const QScreen* screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
}

TMainForm::~TMainForm()
{
    panelController->StopFileWork();
    // Stop the reader while the window still exists: no reply may reach a
    // destroyed view.
    tool_.link().TntFormClose();
}

void TMainForm::TntFormCreate()
{
    PCMain->setTabVisible(PageRegisters, false);
    PCMain->setTabVisible(PageMask, false);
    SetResInfo("^__^");
    ToolState& state = tool_.state();
    for (int ch = 0; ch < ChannelCount; ++ch) {
        ChannelState& channel = state.channels.at(static_cast<std::size_t>(ch));
        channel.UndoStore.clear();
        channel.UndoPos = 0;
        InitData(state, ch);
    }
    UpdataChannelData();
    AppendLog(QStringLiteral("Size:%1").arg(ControlGridBytes).toStdString());
    EdgeBlendFuncEnable(false);
    SelectPage(PageWarpAdjust);

    languages_.Start();
    {
        const QSignalBlocker blocker(Panel->UIComboBox);
        Panel->UIComboBox->clear();
        Panel->UIComboBox->addItems(languages_.LanguageNames());
        Panel->UIComboBox->setCurrentIndex(languages_.UiLanguageIndex());
    }
    ApplyLanguage();

    state.CurrentChannel = 0;
    TntTabSheet2->FillGrid();
}

void TMainForm::ShowServicePage()
{
    TntTabSheet2->setEnabled(true);
    PCMain->setTabVisible(PageRegisters, true);
}

void TMainForm::ShowPreview()
{
    if (!Preview)
        Preview = new PreviewWindow(tool_, this);
    Preview->show();
    Preview->raise();
    Preview->activateWindow();
}

void TMainForm::ShowAlign()
{
    if (!Align)
        Align = new AlignWindow(tool_, std::make_unique<AlignSources>(tool_), this);
    Align->show();
    Align->raise();
    Align->activateWindow();
}

void TMainForm::ApplyLanguage()
{
    LanguageApplier::ApplyLanguage(this, languages_);
    ShortcutHelp::ApplyTooltips(*this, languages_);
    if (KeyHelp)
        KeyHelp->Refresh(languages_);
}

int TMainForm::WindowHeight()
{
    return ClientHeight + StatusLine::Height;
}

void TMainForm::ShowLog()
{
    if (!LogView)
        LogView = new LogWindow(TntMemo1, this);
    LogView->show();
    LogView->raise();
    LogView->activateWindow();
}

void TMainForm::ShowHelp()
{
    if (!KeyHelp)
        KeyHelp = new HelpDialog(*this);
    KeyHelp->Refresh(languages_);
    KeyHelp->show();
    KeyHelp->raise();
    KeyHelp->activateWindow();
}

bool TMainForm::SaveScreenshot(const QString& path)
{
    return grab().save(path, "PNG");
}

void TMainForm::UIComboBoxChange(int index)
{
    if (languages_.SelectLanguage(index))
        ApplyLanguage();
}

void TMainForm::closeEvent(QCloseEvent* event)
{
    // The link goes down only once the box holds what the tool says it holds.
    if (!Closing->MayClose()) {
        event->ignore();
        return;
    }
    // Work on a file ends with the window, unapplied.
    panelController->StopFileWork();
    tool_.link().TntFormClose();
    QWidget::closeEvent(event);
}

void TMainForm::AppendLog(const std::string& line)
{
    TntMemo1->appendPlainText(Text(line));
}

void TMainForm::ShowMessageDialog(const std::string& text, const std::string& caption)
{
    // Window-modal and not waited for: the tool goes on talking to the box
    // while the operator reads.
    auto* box =
        new QMessageBox(QMessageBox::NoIcon, Text(caption), Text(text), QMessageBox::Ok, this);
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setTextInteractionFlags(Qt::TextSelectableByMouse);
    box->open();
}

void TMainForm::ShowError(const std::string& text)
{
    auto* box = new QMessageBox(QMessageBox::Critical, QStringLiteral("Zevir2"), Text(text),
                                QMessageBox::Ok, this);
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->open();
}

void TMainForm::SetInputResText(const std::string& text)
{
    TabVideoWall->STInputRes->setText(Text(text));
}

void TMainForm::SetOutputResText(const std::string& text)
{
    TabVideoWall->STOutputRes->setText(Text(text));
}

void TMainForm::SetResInfo(const std::string& text)
{
    TabWarpAdjust->ResInfo->setText(Text(text));
}

void TMainForm::SetLinkCaption(bool connected)
{
    Panel->LinkBtn->setText(languages_.String(connected ? 79 : 78));
}

int TMainForm::ChooseBox(const std::vector<BoxChoice>& boxes)
{
    BoxChooser chooser(boxes, this);
    return chooser.exec() == QDialog::Accepted ? chooser.chosen() : -1;
}

void TMainForm::SetLinkEnabled(bool enabled)
{
    Panel->LinkBtn->setEnabled(enabled);
}

void TMainForm::SelectPage(int index)
{
    if (index >= 0 && index < PCMain->count())
        PCMain->setCurrentIndex(index);
}

int TMainForm::ActivePage() const
{
    return PCMain->currentIndex();
}

int TMainForm::VisibleTabIndex() const
{
    const int current = PCMain->currentIndex();
    int visible = 0;
    for (int i = 0; i < current; ++i)
        if (PCMain->isTabVisible(i))
            ++visible;
    return visible;
}

void TMainForm::FocusPages()
{
    PCMain->setFocus();
}

void TMainForm::EdgeBlendFuncEnable(bool visible)
{
    PCMain->setTabVisible(PageEdgeBlend1, visible);
    PCMain->setTabVisible(PageEdgeBlend2, visible);
}

void TMainForm::SetChannelButton(int channel, bool enabled, bool down)
{
    Panel->SetChannelButton(channel, enabled, down);
}

bool TMainForm::ChannelButtonEnabled(int channel) const
{
    return Panel->ChannelButtonEnabled(channel);
}

void TMainForm::UpdataChannelData()
{
    for (PageController* controller : controllers_) {
        // The resolution panel follows the uniformity controls and comes
        // before the video wall's, whose handlers send.
        if (controller == videoWallController) {
            const ChannelState& ch = tool_.state().current();
            SetResInfo(std::to_string(ch.OutputWidth) + "x" + std::to_string(ch.OutputHeight));
        }
        controller->ShowChannel();
    }
}

void TMainForm::RunActivePageShowHandler()
{
    QWidget* page = PCMain->currentWidget();
    for (PageController* controller : controllers_)
        for (QWidget* shown : controller->pages())
            if (shown == page)
                controller->PageShown(page);
}

void TMainForm::ShowOperationProgress(const OperationProgress& progress)
{
    Status->ShowOperationProgress(progress);
}

void TMainForm::ShowOperationOutcome(const OperationOutcome& outcome)
{
    Status->ShowOperationOutcome(outcome);
    if (!outcome.workLost)
        return;
    // Never exec(): this may run inside a reply's handler, and the reader
    // waits for that handler to return before it reads again.
    if (LostWorkBox) {
        LostWorkBox->setText(LostWorkBox->text() + QLatin1Char('\n') + Text(outcome.text));
        return;
    }
    LostWorkBox = new QMessageBox(QMessageBox::Warning, QStringLiteral("Zevir2"),
                                  Text(outcome.text), QMessageBox::Ok, this);
    LostWorkBox->setObjectName(QStringLiteral("LostWorkBox"));
    LostWorkBox->setAttribute(Qt::WA_DeleteOnClose);
    LostWorkBox->setTextInteractionFlags(Qt::TextSelectableByMouse);
    LostWorkBox->open();
}

void TMainForm::ShowLinkState()
{
    Status->ShowLinkState(tool_.state());
}

void TMainForm::SetRegCell(int col, int row, const std::string& text)
{
    TntTabSheet2->SetCell(col, row, Text(text));
}

std::string TMainForm::RegCell(int col, int row) const
{
    return TntTabSheet2->Cell(col, row).toStdString();
}

} // namespace zevir
