// Ends a reply-driven chain when the box stays silent: armed when the chain
// sends, re-armed by each of its replies, and firing once after a silence.
#pragma once

#include <QObject>
#include <QTimer>

#include <functional>

namespace zevir {

class ReplyWatchdog : public QObject {
    Q_OBJECT
public:
    static constexpr int DefaultSilenceMs = 2000;

    explicit ReplyWatchdog(std::function<void()> onSilence);

    void Arm() { timer_.start(); }
    void Disarm() { timer_.stop(); }
    void setSilenceMs(int ms) { timer_.setInterval(ms); }

private:
    QTimer timer_;
};

}  // namespace zevir
