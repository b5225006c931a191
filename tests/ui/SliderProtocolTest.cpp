// The slider protocol on a real scroll bar: one end callback per operator
// action of every kind, none for values set from code, and change callbacks
// only when the value really changes. Also the value labels' number forms.
#include <QApplication>
#include <QKeyEvent>
#include <QLocale>
#include <QMouseEvent>
#include <QScrollBar>
#include <QStyle>
#include <QStyleOptionSlider>
#include <QTest>
#include <QWheelEvent>

#include <memory>

#include "widgets/ScrollAction.h"
#include "ui/blend/EdgeBlendController.h"
#include "ui/uniformity/UniformityController.h"

using namespace zevir;

namespace {

class Bar : public QScrollBar {
  public:
    Bar()
        : QScrollBar(Qt::Horizontal)
    {
    }

    QPoint Centre(QStyle::SubControl part) const
    {
        QStyleOptionSlider opt;
        initStyleOption(&opt);
        return style()->subControlRect(QStyle::CC_ScrollBar, &opt, part, this).center();
    }
};

} // namespace

class SliderProtocolTest : public QObject {
    Q_OBJECT

  private slots:
    void init();
    void cleanup();

    void dragSendsOnceAtRelease();
    void heldArrowRepeatsAndSendsOnceAtRelease();
    void arrowAtTheEndChangesNothingButEndsOnce();
    void pageClickSendsOnce();
    void heldKeyRepeatsAndSendsOnceAtRelease();
    void wheelBurstSendsOnceAfterItSettles();
    void valueFromCodeSendsNothing();

    void tenthsFollowTheUserDecimalSeparator();
    void gainFactorAlwaysUsesAPoint();

  private:
    void Press(QPoint at) { QTest::mousePress(bar.get(), Qt::LeftButton, {}, at); }
    void Release(QPoint at) { QTest::mouseRelease(bar.get(), Qt::LeftButton, {}, at); }
    void Send(QEvent& event) { QApplication::sendEvent(bar.get(), &event); }
    // No extra end arrives later: once the end is in, none is on its way.
    void ExpectOneEndFor(int value)
    {
        QTRY_COMPARE(ends.size(), 1);
        QTRY_VERIFY_WITH_TIMEOUT(!action->EndScheduled(), DeadlineMs);
        QCOMPARE(ends.size(), 1);
        QCOMPARE(ends.front(), value);
        QCOMPARE(bar->value(), value);
    }
    // Every change callback reported a new value, the last one the bar's.
    void ExpectRealChanges(int from)
    {
        int previous = from;
        for (const int v : changes) {
            QVERIFY2(v != previous, "change callback without a change");
            previous = v;
        }
        QCOMPARE(previous, bar->value());
    }

    // Long enough for a loaded machine; only a failing wait takes it.
    static constexpr int DeadlineMs = 30000;

    std::unique_ptr<Bar> bar;
    ScrollAction* action = nullptr;
    QList<int> changes;
    QList<int> ends;
};

void SliderProtocolTest::init()
{
    changes.clear();
    ends.clear();
    bar = std::make_unique<Bar>();
    bar->setRange(0, 100);
    bar->setSingleStep(1);
    bar->setPageStep(10);
    bar->setValue(50);
    bar->resize(300, 20);
    action = ScrollAction::Bind(
        bar.get(), [this](int v) { changes.push_back(v); }, [this](int v) { ends.push_back(v); });
    bar->show();
    QVERIFY(QTest::qWaitForWindowExposed(bar.get()));
}

void SliderProtocolTest::cleanup()
{
    bar.reset();
}

void SliderProtocolTest::dragSendsOnceAtRelease()
{
    const QPoint thumb = bar->Centre(QStyle::SC_ScrollBarSlider);
    Press(thumb);
    QPoint at = thumb;
    for (int i = 0; i < 6; ++i) {
        at += QPoint(-15, 0);
        QMouseEvent move(QEvent::MouseMove, at, bar->mapToGlobal(at), Qt::NoButton, Qt::LeftButton,
                         Qt::NoModifier);
        Send(move);
        QCoreApplication::processEvents();
    }
    QVERIFY(bar->value() < 50);
    QVERIFY(changes.size() >= 2); // the label follows the thumb
    QCOMPARE(ends.size(), 0);
    Release(at);
    ExpectOneEndFor(bar->value());
    ExpectRealChanges(50);
}

void SliderProtocolTest::heldArrowRepeatsAndSendsOnceAtRelease()
{
    const QPoint arrow = bar->Centre(QStyle::SC_ScrollBarAddLine);
    Press(arrow);
    // Held past the auto-repeat delay: the arrow steps on by itself.
    QTRY_VERIFY2_WITH_TIMEOUT(bar->value() > 52, "the held arrow did not repeat", DeadlineMs);
    QCOMPARE(ends.size(), 0);
    Release(arrow);
    ExpectOneEndFor(bar->value());
    ExpectRealChanges(50);
}

void SliderProtocolTest::arrowAtTheEndChangesNothingButEndsOnce()
{
    bar->setValue(100);
    changes.clear();
    const QPoint arrow = bar->Centre(QStyle::SC_ScrollBarAddLine);
    Press(arrow);
    Release(arrow);
    ExpectOneEndFor(100);
    QVERIFY(changes.isEmpty());
}

void SliderProtocolTest::pageClickSendsOnce()
{
    const QPoint page = bar->Centre(QStyle::SC_ScrollBarAddPage);
    Press(page);
    Release(page);
    ExpectOneEndFor(60);
    QCOMPARE(changes, QList<int>{60});
}

void SliderProtocolTest::heldKeyRepeatsAndSendsOnceAtRelease()
{
    QKeyEvent first(QEvent::KeyPress, Qt::Key_Right, Qt::NoModifier);
    Send(first);
    for (int i = 0; i < 4; ++i) {
        // Auto-repeat comes as release and press pairs marked as repeats.
        QKeyEvent up(QEvent::KeyRelease, Qt::Key_Right, Qt::NoModifier, QString(), true);
        QKeyEvent down(QEvent::KeyPress, Qt::Key_Right, Qt::NoModifier, QString(), true);
        Send(up);
        Send(down);
        QCoreApplication::processEvents();
    }
    // Every repeat was handled (the value says so) and none ended the scroll.
    QCOMPARE(bar->value(), 55);
    QCoreApplication::sendPostedEvents();
    QCOMPARE(ends.size(), 0);
    QKeyEvent last(QEvent::KeyRelease, Qt::Key_Right, Qt::NoModifier);
    Send(last);
    ExpectOneEndFor(55);
    QCOMPARE(changes, (QList<int>{51, 52, 53, 54, 55}));
}

void SliderProtocolTest::wheelBurstSendsOnceAfterItSettles()
{
    const QPointF at = bar->rect().center();
    for (int i = 0; i < 3; ++i) {
        QWheelEvent wheel(at, bar->mapToGlobal(at), QPoint(), QPoint(0, -120), Qt::NoButton,
                          Qt::NoModifier, Qt::NoScrollPhase, false);
        const int before = bar->value();
        Send(wheel);
        QVERIFY(bar->value() > before);
        // Serves what the step set off; an end due at once would come now.
        QCoreApplication::processEvents();
    }
    QVERIFY(bar->value() > 50);
    QVERIFY(action->EndScheduled());
    QCOMPARE(ends.size(), 0); // the burst has not settled yet
    ExpectOneEndFor(bar->value());
    ExpectRealChanges(50);
}

void SliderProtocolTest::valueFromCodeSendsNothing()
{
    bar->setValue(70);
    bar->setValue(70);
    bar->setValue(0);
    bar->setValue(-5); // clamped to the minimum it already has
    // No end is on its way, also after serving what the changes set off.
    QVERIFY(!action->EndScheduled());
    QCoreApplication::processEvents();
    QVERIFY(!action->EndScheduled());
    QCOMPARE(changes, (QList<int>{70, 0}));
    QVERIFY(ends.isEmpty());
}

void SliderProtocolTest::tenthsFollowTheUserDecimalSeparator()
{
    const QLocale saved;
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    QCOMPARE(EdgeBlendController::TenthsLabel(22), QStringLiteral("2,2"));
    QCOMPARE(EdgeBlendController::TenthsLabel(9), QStringLiteral("0,9"));
    QCOMPARE(EdgeBlendController::TenthsLabel(30), QStringLiteral("3"));
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    QCOMPARE(EdgeBlendController::TenthsLabel(22), QStringLiteral("2.2"));
    QCOMPARE(EdgeBlendController::TenthsLabel(10), QStringLiteral("1"));
    QLocale::setDefault(saved);
}

void SliderProtocolTest::gainFactorAlwaysUsesAPoint()
{
    const QLocale saved;
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    QCOMPARE(UniformityController::GainFactorText(8191), QStringLiteral("1.000000"));
    QCOMPARE(UniformityController::GainFactorText(4095), QStringLiteral("0.500000"));
    QCOMPARE(UniformityController::GainFactorText(16383), QStringLiteral("2.000000"));
    QCOMPARE(UniformityController::GainFactorText(0), QStringLiteral("0.000122"));
    QLocale::setDefault(saved);
}

QTEST_MAIN(SliderProtocolTest)
#include "SliderProtocolTest.moc"
