#include "app/RightPanelController.h"

#include <QButtonGroup>
#include <QFileDialog>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>

#include <QFileInfo>

#include "app/RightPanel.h"
#include "persistence/MpcdiStore.h"
#include "persistence/ProjectFile.h"
#include "persistence/ProjectStore.h"
#include "tool/Tool.h"
#include "widgets/BackgroundTask.h"

namespace zevir {

namespace {

QString AskForFile(QWidget* parent, bool forSaving)
{
    QFileDialog dialog(parent);
    const QString settingFilter = QString::fromLatin1(RightPanelController::FileFilter);
    const QString projectFilter = QString::fromLatin1(RightPanelController::ProjectFilter);
    const QString mpcdiFilter = QString::fromLatin1(RightPanelController::MpcdiFilter);
    dialog.setNameFilters({settingFilter, projectFilter, mpcdiFilter});
    dialog.setDefaultSuffix(QStringLiteral("pxw"));
    // A name typed without a suffix gets the one of the file type chosen.
    QObject::connect(&dialog, &QFileDialog::filterSelected, &dialog,
                     [&dialog, projectFilter, mpcdiFilter](const QString& filter) {
                         dialog.setDefaultSuffix(filter == projectFilter ? QStringLiteral("zevir2")
                                                 : filter == mpcdiFilter ? QStringLiteral("mpcdi")
                                                                         : QStringLiteral("pxw"));
                     });
    if (forSaving) {
        dialog.setAcceptMode(QFileDialog::AcceptSave);
        dialog.setFileMode(QFileDialog::AnyFile);
    } else {
        dialog.setAcceptMode(QFileDialog::AcceptOpen);
        dialog.setFileMode(QFileDialog::ExistingFile);
    }
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return {};
    return dialog.selectedFiles().constFirst();
}

// The worker's steps, told to the window and asked whether to go on.
MpcdiSteps Told(BackgroundTask::Steps& steps)
{
    return [&steps](int done, int total) {
        steps.Report(done, total);
        return !steps.Cancelled();
    };
}

} // namespace

RightPanelController::RightPanelController(Tool& tool, RightPanel& panel, QWidget* dialogParent,
                                           QObject* parent)
    : QObject(parent)
    , tool_(tool)
    , panel_(panel)
    , chooseFile_([dialogParent](bool forSaving) { return AskForFile(dialogParent, forSaving); })
    , confirm_([dialogParent](const QString& summary) {
        // Asked once the file has been read whole, before any box operation starts.
        return QMessageBox::question(dialogParent, QStringLiteral("Load Setting"), summary,
                                     QMessageBox::Ok | QMessageBox::Cancel,
                                     QMessageBox::Cancel) == QMessageBox::Ok;
    })
{
    connect(panel.ChannelGroup, &QButtonGroup::idClicked, this, &RightPanelController::BtnChClick);
    connect(panel.TntButton1, &QPushButton::clicked, this, &RightPanelController::TntButton1Click);
    connect(panel.TntButton2, &QPushButton::clicked, this, &RightPanelController::TntButton2Click);
    QRadioButton* radios[] = {panel.RBProfileIdx1, panel.RBProfileIdx2, panel.RBProfileIdx3,
                              panel.RBProfileIdx4, panel.RBProfileIdx5};
    for (int tag = 0; tag < RightPanel::Profiles; ++tag)
        connect(radios[tag], &QRadioButton::clicked, this, [this, tag] { RBProfileIdxClick(tag); });
    connect(panel.BtnSaveProfile, &QPushButton::clicked, this,
            [this] { tool_.profiles().BtnSaveProfileClick(); });
    connect(panel.BtnLoadProfile, &QPushButton::clicked, this,
            [this] { tool_.profiles().BtnLoadProfileClick(); });

    fileWork_ = new BackgroundTask(this);
    connect(fileWork_, &BackgroundTask::progress, this, [this](int done, int total) {
        tool_.context().ui().ShowOperationProgress({fileWorkTitle_, done, total});
    });
    connect(fileWork_, &BackgroundTask::ended, this, [this](BackgroundTask::Ending how) {
        ToolView& ui = tool_.context().ui();
        if (how == BackgroundTask::Ending::Cancelled)
            ui.ShowOperationOutcome(
                {OperationResult::Aborted, fileWorkTitle_ + ": cancelled, nothing changed", false});
        else if (how == BackgroundTask::Ending::Failed) {
            const std::string text = fileWorkTitle_ + ": " + fileWork_->failure().toStdString();
            ui.ShowOperationOutcome({OperationResult::Failed, text, false});
            ui.ShowError(text);
        }
    });
}

void RightPanelController::StopFileWork()
{
    fileWork_->Cancel();
    fileWork_->Wait();
}

bool RightPanelController::RefusedWhileFileWork()
{
    if (!fileWork_->Running())
        return false;
    tool_.context().ui().ShowOperationOutcome(
        {OperationResult::Failed, "Not started: " + fileWorkBusy_, false});
    return true;
}

void RightPanelController::StartFileWork(const QString& path, bool reading)
{
    const std::string name = "\"" + QFileInfo(path).fileName().toStdString() + "\"";
    fileWorkTitle_ = (reading ? "Reading " : "Writing ") + name;
    fileWorkBusy_ = name + (reading ? " is still being read" : " is still being written");
    tool_.context().ui().ShowOperationProgress({fileWorkTitle_, 0, 0});
}

void RightPanelController::LoadMpcdi(const QString& path)
{
    // The worker gets copies only; the import is put over the tool as it is
    // when the operator accepts it.
    const Project base = ProjectFromState(tool_.state());
    StartFileWork(path, true);
    fileWork_->Start(
        [path, base](BackgroundTask::Steps& steps) {
            return MpcdiStore::Read(path, base, Told(steps));
        },
        [this, path](MpcdiStore::Loaded loaded) {
            ToolView& ui = tool_.context().ui();
            if (!loaded.import) {
                ui.ShowOperationOutcome({OperationResult::Failed, loaded.error, false});
                ui.ShowError(loaded.error);
                return;
            }
            ui.ShowOperationOutcome({OperationResult::Done,
                                     fileWorkTitle_ + ": " +
                                         std::to_string(loaded.import->fits.size()) +
                                         " channel(s) fitted",
                                     false});
            // Not worth asking while the result could not be loaded anyway.
            if (tool_.settings().RefusedWhilePushing())
                return;
            // Cancel leaves everything as it was: nothing has changed yet.
            if (confirm_(QString::fromStdString(MpcdiStore::Summary(*loaded.import))))
                MpcdiStore(tool_.context(), tool_.projectPush()).Apply(*loaded.import, path);
        });
}

void RightPanelController::SaveMpcdi(const QString& path)
{
    const MpcdiStore::Channels channels = MpcdiStore(tool_.context(), tool_.projectPush()).ToSave();
    StartFileWork(path, false);
    fileWork_->Start(
        [path, channels](BackgroundTask::Steps& steps) {
            return MpcdiStore::Write(path, channels, Told(steps));
        },
        [this](std::optional<std::string> error) {
            ToolView& ui = tool_.context().ui();
            if (error) {
                ui.ShowOperationOutcome({OperationResult::Failed, *error, false});
                ui.ShowError(*error);
                return;
            }
            ui.ShowOperationOutcome({OperationResult::Done, fileWorkTitle_ + ": saved", false});
        });
}

void RightPanelController::BtnChClick(int channel)
{
    tool_.channelSwitch().BtnChClick(channel);
}

void RightPanelController::TntButton1Click()
{
    if (RefusedWhileFileWork())
        return;
    const QString path = chooseFile_(true);
    if (path.isEmpty())
        return;
    if (MpcdiStore::IsMpcdiPath(path))
        SaveMpcdi(path);
    else if (ProjectStore::IsProjectPath(path))
        tool_.projects().SaveProject(path);
    else
        tool_.settings().SaveSetting(path);
}

void RightPanelController::TntButton2Click()
{
    if (RefusedWhileFileWork())
        return;
    const QString path = chooseFile_(false);
    if (path.isEmpty())
        return;
    if (MpcdiStore::IsMpcdiPath(path))
        LoadMpcdi(path);
    else if (ProjectStore::IsProjectPath(path))
        tool_.projects().LoadProject(path);
    else
        tool_.settings().LoadSetting(path);
}

void RightPanelController::RBProfileIdxClick(int tag)
{
    tool_.profiles().RBProfileIdxClick(tag);
}

} // namespace zevir
