// The window's keyboard: sees every key before the focused control while the
// box is connected, resets the box, switches channels and works the Warp
// Adjust and Uniformity pages.
#pragma once

#include <QObject>

class QKeyEvent;

namespace zevir {

class TMainForm;
class UniformityController;
class WarpAdjustController;

class ShortcutFilter : public QObject {
    Q_OBJECT
public:
    ShortcutFilter(TMainForm& form, WarpAdjustController& warp, UniformityController& uniformity,
                   QObject* parent = nullptr);

    // Returns whether the key was handled (it then goes no further).
    // `modifiers` is the live keyboard state.
    bool TntFormShortCut(int key, Qt::KeyboardModifiers modifiers);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool WarpPageKey(int key, Qt::KeyboardModifiers modifiers);
    bool UniformityPageKey(int key, Qt::KeyboardModifiers modifiers);

    TMainForm& form_;
    WarpAdjustController& warp_;
    UniformityController& uniformity_;
};

}  // namespace zevir
