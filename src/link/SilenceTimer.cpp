#include "link/SilenceTimer.h"

#include <QTimer>

namespace zevir {

namespace {

class QtSilenceTimer final : public SilenceTimer {
public:
    QtSilenceTimer()
    {
        timer_.setSingleShot(true);
        QObject::connect(&timer_, &QTimer::timeout, [this] { Expire(); });
    }
    void Start(int ms) override { timer_.start(ms); }
    void Stop() override { timer_.stop(); }
    bool IsActive() const override { return timer_.isActive(); }

private:
    QTimer timer_;
};

}  // namespace

std::unique_ptr<SilenceTimer> MakeQtSilenceTimer()
{
    return std::make_unique<QtSilenceTimer>();
}

}  // namespace zevir
