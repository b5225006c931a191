// The handlers of the right-hand panel: channel buttons, Save and Load
// Setting, and the profile frame. MPCDI files are read, fitted and written
// on a worker thread; the window shows the progress, and an import changes
// the tool only once it has been read whole and the operator accepts it.
#pragma once

#include <QObject>
#include <QString>

#include <functional>
#include <string>

namespace zevir {

class BackgroundTask;
class RightPanel;
class Tool;

class RightPanelController : public QObject {
    Q_OBJECT
  public:
    // Asks the operator for a setting file; an empty result means cancelled.
    using FileChooser = std::function<QString(bool forSaving)>;

    RightPanelController(Tool& tool, RightPanel& panel, QWidget* dialogParent,
                         QObject* parent = nullptr);

    void BtnChClick(int channel);
    void TntButton1Click();
    void TntButton2Click();
    void RBProfileIdxClick(int tag);

    // Shows what a file brings before it is loaded; true to load it.
    using Confirmer = std::function<bool(const QString& summary)>;

    void setFileChooser(FileChooser chooser) { chooseFile_ = std::move(chooser); }
    void setConfirmer(Confirmer confirm) { confirm_ = std::move(confirm); }
    static constexpr const char* FileFilter = "Zuroza Warp File (*.pxw)";
    // Everything the pages hold, all four channels.
    static constexpr const char* ProjectFilter = "Zevir2 Project (*.zevir2)";
    // Warp and blend zones of each channel, for media servers and camera systems.
    static constexpr const char* MpcdiFilter = "VESA MPCDI (*.mpcdi)";

    // The MPCDI file being read or written, one at a time; while it runs,
    // Save and Load Setting are refused.
    BackgroundTask* fileWork() const { return fileWork_; }
    // The window closes: the file work under way ends without being applied,
    // and its thread has ended when this returns.
    void StopFileWork();

  private:
    bool RefusedWhileFileWork();
    void StartFileWork(const QString& path, bool reading);
    void SaveMpcdi(const QString& path);
    void LoadMpcdi(const QString& path);

    Tool& tool_;
    RightPanel& panel_;
    FileChooser chooseFile_;
    Confirmer confirm_;
    BackgroundTask* fileWork_;
    // "Reading \"rig.mpcdi\"": the progress title of the file work under way.
    std::string fileWorkTitle_;
    std::string fileWorkBusy_;
};

} // namespace zevir
