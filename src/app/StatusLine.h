// The line along the bottom of the window: what the link is, what the box is
// doing now and how its last operation ended. Texts too long for their place
// are cut with an ellipsis; the whole text is the tooltip.
#pragma once

#include <QTime>
#include <QWidget>

#include <functional>

#include "model/ToolState.h"
#include "model/ToolView.h"

class QLabel;
class QToolButton;

namespace zevir {

class StatusLine : public QWidget {
    Q_OBJECT
  public:
    static constexpr int Height = 22;
    using Clock = std::function<QTime()>;

    explicit StatusLine(int width, QWidget* parent = nullptr);

    // The time shown with an outcome; the wall clock unless replaced.
    void setClock(Clock clock);

    void ShowLinkState(const ToolState& state);
    void ShowOperationProgress(const OperationProgress& progress);
    void ShowOperationOutcome(const OperationOutcome& outcome);
    // CancelButton beside the activity, for work of the window's own that
    // runs long (a file being read or written); the activity makes room.
    void ShowCancel(bool shown);

    // The whole texts, as the tooltips hold them.
    QString LinkText() const { return linkText_; }
    QString ActivityText() const { return activityText_; }
    // Whether the activity is a running operation (else the last outcome, if any).
    bool Running() const { return running_; }

    static QString LinkStateText(const ToolState& state);
    static QString ProgressText(const OperationProgress& progress);
    static QString OutcomeText(const OperationOutcome& outcome, const QTime& at);

    QLabel* LinkLabel;
    QLabel* ActivityLabel;
    QToolButton* CancelButton;
    QToolButton* LogButton;
    QToolButton* HelpButton;

  private:
    void SetLinkText(const QString& text);
    void SetActivity(const QString& text, const char* kind);
    static void ShowElided(QLabel* label, const QString& text);

    Clock clock_;
    QString linkText_;
    QString activityText_;
    bool running_ = false;
    int activityRight_ = 0; // without the cancel button
    int cancelLeft_ = 0;
};

} // namespace zevir
