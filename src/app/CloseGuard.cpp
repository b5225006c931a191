#include "app/CloseGuard.h"

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>

#include "app/StatusLine.h"
#include "app/TMainForm.h"
#include "tool/Tool.h"
#include "ui/align/AlignWindow.h"

namespace zevir {

CloseGuard::CloseGuard(TMainForm& form, Tool& tool)
    : QObject(&form)
    , form_(form)
    , tool_(tool)
{
}

bool CloseGuard::BoxBusy() const
{
    return (form_.Align != nullptr && form_.Align->Running()) || tool_.projectPush().Running();
}

bool CloseGuard::MayClose()
{
    // Waiting already: the timer closes the window when the box is done.
    if (later_ != nullptr)
        return false;
    if (!BoxBusy())
        return true;
    Ask();
    return false;
}

void CloseGuard::Ask()
{
    if (Question) {
        Question->raise();
        return;
    }
    AlignWindow* align = form_.Align;
    const bool aligning = align != nullptr && align->Running();
    const QString what = aligning ? tr("The camera alignment is still running.")
                                  : tr("The project is still being sent to the box.");
    const QString how =
        aligning ? tr("Finish lets you end it in the alignment window, then closes. Stop cancels "
                      "it: the box gets its values from before the alignment back, then the "
                      "window closes.")
                 : tr("Finish waits until every channel has its values, then closes. Stop ends "
                      "it after the line being sent and says which channels hold what.");
    QWidget* over = aligning && align->isVisible() ? static_cast<QWidget*>(align) : &form_;
    Question = new QMessageBox(QMessageBox::Question, QStringLiteral("Zevir2"), what, {}, over);
    Question->setObjectName(QStringLiteral("CloseQuestion"));
    Question->setInformativeText(how);
    QPushButton* finish = Question->addButton(tr("Finish"), QMessageBox::AcceptRole);
    finish->setObjectName(QStringLiteral("BtnFinish"));
    QPushButton* stop = Question->addButton(tr("Stop"), QMessageBox::DestructiveRole);
    stop->setObjectName(QStringLiteral("BtnStop"));
    Question->addButton(QMessageBox::Cancel)->setObjectName(QStringLiteral("BtnKeepOpen"));
    Question->setAttribute(Qt::WA_DeleteOnClose);
    connect(Question, &QMessageBox::buttonClicked, this, [this, finish, stop](auto* button) {
        if (button != finish && button != stop)
            return;
        if (button == stop) {
            if (form_.Align != nullptr)
                form_.Align->StopRun();
            tool_.projectPush().Stop();
        }
        form_.Status->ShowOperationProgress(
            {tr("Closing once the box is done").toStdString(), 0, 0});
        CloseWhenDone();
    });
    // Never exec(): replies and the run's timers go on while it is open.
    Question->open();
}

void CloseGuard::CloseWhenDone()
{
    if (later_ == nullptr) {
        later_ = new QTimer(this);
        later_->setInterval(50);
        connect(later_, &QTimer::timeout, this, [this] {
            if (BoxBusy() || tool_.runner().Busy() || form_.LostWorkBox)
                return;
            // A dialog of the window's own (a file dialog a handler waits
            // in) ends first: the window never closes under that handler.
            QWidget* modal = QApplication::activeModalWidget();
            if (modal != nullptr && modal != form_.Align)
                return;
            later_->stop();
            later_->deleteLater();
            later_ = nullptr;
            if (form_.Align != nullptr)
                form_.Align->close();
            form_.close();
        });
    }
    later_->start();
}

} // namespace zevir
