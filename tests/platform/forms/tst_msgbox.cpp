#include "platform/forms/msgbox.h"
#include "platform/forms/msgboxrecorder.h"

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <algorithm>
#include <functional>

using namespace platform;

Q_DECLARE_METATYPE(QMessageBox::Icon)

namespace {

struct SeenBox
{
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    QList<QMessageBox::StandardButton> buttons;
    QMessageBox::StandardButton defaultButton = QMessageBox::NoButton;
    QString title;
    QString text;
};

// Waits for the modal box to come up, notes what it shows, and then acts on it.
void whenTheBoxIsUp(SeenBox *seen, const std::function<void(QMessageBox *)> &act)
{
    auto *poll = new QTimer;
    QObject::connect(poll, &QTimer::timeout, poll, [poll, seen, act] {
        auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        if (!box || !box->isVisible())
            return;
        poll->stop();
        poll->deleteLater();
        seen->icon = box->icon();
        for (QAbstractButton *button : box->buttons())
            seen->buttons.append(box->standardButton(button));
        if (box->defaultButton())
            seen->defaultButton = box->standardButton(box->defaultButton());
        seen->title = box->windowTitle();
        seen->text = box->text();
        act(box);
    });
    poll->start(10);
}

} // namespace

class TestMsgBox : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { QCoreApplication::setApplicationName(QStringLiteral("Varnoke")); }

    void theBox_data()
    {
        using B = QMessageBox;
        QTest::addColumn<int>("style");
        QTest::addColumn<QMessageBox::Icon>("icon");
        QTest::addColumn<QList<QMessageBox::StandardButton>>("buttons");
        QTest::addColumn<QMessageBox::StandardButton>("defaultButton");
        QTest::addColumn<QMessageBox::StandardButton>("press"); // NoButton: the Escape key
        QTest::addColumn<int>("answer");

        QTest::newRow("OK alone with the exclamation icon")
            << (vbOKOnly | vbExclamation) << B::Warning << QList<B::StandardButton>{B::Ok} << B::Ok
            << B::Ok << vbOK;
        QTest::newRow("OK and Cancel, a question, the second button default")
            << (vbOKCancel | vbQuestion | vbDefaultButton2) << B::Question
            << QList<B::StandardButton>{B::Ok, B::Cancel} << B::Cancel << B::Ok << vbOK;
        QTest::newRow("Abort, Retry and Ignore, critical, the third button default")
            << (vbAbortRetryIgnore | vbCritical | vbDefaultButton3) << B::Critical
            << QList<B::StandardButton>{B::Abort, B::Retry, B::Ignore} << B::Ignore << B::Retry
            << vbRetry;
        QTest::newRow("Yes, No and Cancel with the information icon")
            << (vbYesNoCancel | vbInformation) << B::Information
            << QList<B::StandardButton>{B::Yes, B::No, B::Cancel} << B::Yes << B::No << vbNo;
        QTest::newRow("Yes and No without an icon")
            << vbYesNo << B::NoIcon << QList<B::StandardButton>{B::Yes, B::No} << B::Yes << B::Yes
            << vbYes;
        QTest::newRow("Retry and Cancel")
            << vbRetryCancel << B::NoIcon << QList<B::StandardButton>{B::Retry, B::Cancel}
            << B::Retry << B::Cancel << vbCancel;
        QTest::newRow("a default button the box does not have is the first")
            << (vbYesNo | vbDefaultButton3) << B::NoIcon << QList<B::StandardButton>{B::Yes, B::No}
            << B::Yes << B::No << vbNo;
        QTest::newRow("Escape answers Cancel") << (vbYesNoCancel | vbDefaultButton1) << B::NoIcon
                                               << QList<B::StandardButton>{B::Yes, B::No, B::Cancel}
                                               << B::Yes << B::NoButton << vbCancel;
        QTest::newRow("Escape in a box of OK alone answers OK")
            << vbOKOnly << B::NoIcon << QList<B::StandardButton>{B::Ok} << B::Ok << B::NoButton
            << vbOK;
    }
    void theBox()
    {
        QFETCH(int, style);
        QFETCH(QMessageBox::Icon, icon);
        QFETCH(QList<QMessageBox::StandardButton>, buttons);
        QFETCH(QMessageBox::StandardButton, defaultButton);
        QFETCH(QMessageBox::StandardButton, press);
        QFETCH(int, answer);

        SeenBox seen;
        whenTheBoxIsUp(&seen, [press](QMessageBox *box) {
            if (press == QMessageBox::NoButton)
                QTest::keyClick(box, Qt::Key_Escape);
            else
                box->button(press)->click();
        });
        QCOMPARE(
            MsgBox(QStringLiteral("line one\r\nline <b>two</b>"), style, QStringLiteral("Title")),
            answer);
        QCOMPARE(seen.icon, icon);
        // Left to right they come in the desktop's order; which ones there are is the style's.
        std::sort(seen.buttons.begin(), seen.buttons.end());
        std::sort(buttons.begin(), buttons.end());
        QCOMPARE(seen.buttons, buttons);
        QCOMPARE(seen.defaultButton, defaultButton);
        QCOMPARE(seen.title, QStringLiteral("Title"));
        QCOMPARE(seen.text, QStringLiteral("line one\nline <b>two</b>"));
    }

    void anEmptyTitleIsTheProgramTitle()
    {
        SeenBox seen;
        whenTheBoxIsUp(&seen, [](QMessageBox *box) { box->button(QMessageBox::Ok)->click(); });
        QCOMPARE(MsgBox(QStringLiteral("text")), vbOK);
        QCOMPARE(seen.title, QStringLiteral("Varnoke"));
    }

    void theRecorderAnswersWithoutShowing()
    {
        MsgBoxRecorder recorder;
        QCOMPARE(MsgBox(QStringLiteral("Overwrite?"), vbYesNo | vbDefaultButton2), vbNo);
        recorder.queueAnswer(vbYes);
        QCOMPARE(MsgBox(QStringLiteral("Sure?"), vbYesNo | vbQuestion, QStringLiteral("T")), vbYes);
        QCOMPARE(recorder.boxes().size(), 2);
        QCOMPARE(recorder.boxes()[0].prompt, QStringLiteral("Overwrite?"));
        QCOMPARE(recorder.boxes()[0].buttons, vbYesNo | vbDefaultButton2);
        QCOMPARE(recorder.boxes()[0].title, QStringLiteral("Varnoke"));
        QCOMPARE(recorder.boxes()[1].title, QStringLiteral("T"));
        QVERIFY(!QApplication::activeModalWidget());

        {
            // Recorders nest: the inner one answers while it lives.
            MsgBoxRecorder inner;
            MsgBox(QStringLiteral("inner"));
            QCOMPARE(inner.boxes().size(), 1);
        }
        MsgBox(QStringLiteral("outer again"));
        QCOMPARE(recorder.boxes().size(), 3);
    }
};

QTEST_MAIN(TestMsgBox)
#include "tst_msgbox.moc"
