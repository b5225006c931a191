// The window is closed while the box is busy with a camera alignment or a
// project push: the guard asks whether to finish or to stop it, and closes
// the window once the box is done and every message about how it ended has
// been read. The link goes down only then.
#pragma once

#include <QObject>
#include <QPointer>

class QMessageBox;
class QTimer;

namespace zevir {

class TMainForm;
class Tool;

class CloseGuard : public QObject {
    Q_OBJECT
  public:
    CloseGuard(TMainForm& form, Tool& tool);

    // True when the window may close now; otherwise the question is asked
    // (once) and the window stays open.
    bool MayClose();

    // The question, while it is open.
    QPointer<QMessageBox> Question;

  private:
    bool BoxBusy() const;
    void Ask();
    void CloseWhenDone();

    TMainForm& form_;
    Tool& tool_;
    QTimer* later_ = nullptr;
};

} // namespace zevir
