// The bitmap button: the leave notice and nothing else.
#include <QSignalSpy>
#include <QtTest>

#include "widgets/FormBuilder.h"
#include "widgets/TBitBtnEZ.h"

using zevir::TBitBtnEZ;

class TestBitBtnEZ : public QObject {
    Q_OBJECT

  private slots:
    void leaveCallsTheHandlerWithTheButton()
    {
        TBitBtnEZ button;
        button.resize(48, 48);
        button.show();
        QVERIFY(QTest::qWaitForWindowExposed(&button));
        QList<QObject*> senders;
        button.OnMouseLeave = [&](QObject* sender) { senders.append(sender); };

        QEvent enter(QEvent::Enter);
        QCoreApplication::sendEvent(&button, &enter);
        QEvent leave(QEvent::Leave);
        QCoreApplication::sendEvent(&button, &leave);
        QCOMPARE(senders, QList<QObject*>{&button});

        // Clicks and keys work as on any button and never notify.
        QSignalSpy clicks(&button, &QPushButton::clicked);
        QTest::mouseClick(&button, Qt::LeftButton);
        button.setFocus();
        QTest::keyClick(&button, Qt::Key_Space);
        button.animateClick();
        QTRY_COMPARE(clicks.count(), 3);
        QCOMPARE(senders.size(), 1);
    }

    void withoutHandlerItIsAPlainButton()
    {
        TBitBtnEZ button;
        button.setIcon(zevir::form::ArrowIcon(Qt::UpArrow, 24));
        QVERIFY(!button.icon().isNull());
        QSignalSpy clicks(&button, &QPushButton::clicked);
        QEvent leave(QEvent::Leave);
        QCoreApplication::sendEvent(&button, &leave);
        button.click();
        QCOMPARE(clicks.count(), 1);
    }
};

QTEST_MAIN(TestBitBtnEZ)
#include "BitBtnEZTest.moc"
