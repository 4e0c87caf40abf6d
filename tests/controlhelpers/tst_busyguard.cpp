// Mouse input takes the way real input takes, through the form's native window.
#define QTEST_QPA_MOUSE_HANDLING

#include "controlhelpers/busyguard.h"
#include "platform/forms/formenabled.h"
#include "platform/forms/screen.h"

#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>

#include <stdexcept>

using namespace platform;

class tst_clsSetDisabled : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void guardWithoutTargetTouchesNothing();
    void busyWhileItLivesAndRestoredAfter();
    void nestedGuards();
    void alreadyDisabledWindowStaysDisabled();
    void restoredAfterAnException();
    void secondAssignmentDoesNotLockTheWindow();

private:
    std::unique_ptr<QWidget> m_form;
    QLineEdit *m_edit = nullptr;
    QPushButton *m_button = nullptr;
};

void tst_clsSetDisabled::init()
{
    Screen::setMousePointer(Screen::vbDefault);
    m_form = std::make_unique<QWidget>();
    auto *layout = new QVBoxLayout(m_form.get());
    m_edit = new QLineEdit(m_form.get());
    m_button = new QPushButton(QStringLiteral("Rename"), m_form.get());
    layout->addWidget(m_edit);
    layout->addWidget(m_button);
    m_form->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_form.get()));
}

void tst_clsSetDisabled::guardWithoutTargetTouchesNothing()
{
    Screen::setMousePointer(3);
    {
        clsSetDisabled guard;
    }
    QCOMPARE(Screen::MousePointer(), 3);
    QVERIFY(formEnabled(m_form.get()));
}

void tst_clsSetDisabled::busyWhileItLivesAndRestoredAfter()
{
    QSignalSpy presses(m_button, &QPushButton::clicked);
    {
        clsSetDisabled guard;
        guard.setTargetForm(m_form.get());
        QVERIFY(!formEnabled(m_form.get()));
        QCOMPARE(Screen::MousePointer(), 11);
        QCOMPARE(QGuiApplication::overrideCursor()->shape(), Qt::WaitCursor);
        // The window ignores input as a whole; its controls keep their own state.
        QTest::mouseClick(m_button, Qt::LeftButton);
        QTest::keyClicks(m_edit, QStringLiteral("x"));
        QCOMPARE(presses.count(), 0);
        QCOMPARE(m_edit->text(), QString());
        QVERIFY(m_button->isEnabled());
        QVERIFY(m_edit->isEnabled());
    }
    QVERIFY(formEnabled(m_form.get()));
    QCOMPARE(Screen::MousePointer(), 0);
    QVERIFY(!QGuiApplication::overrideCursor());
    QTest::mouseClick(m_button, Qt::LeftButton);
    QCOMPARE(presses.count(), 1);
}

void tst_clsSetDisabled::nestedGuards()
{
    auto outer = std::make_unique<clsSetDisabled>();
    outer->setTargetForm(m_form.get());
    // A batch's inner guards, one a file: nothing reaches the display server.
    const int requests = Screen::pointerRequests();
    for (int i = 0; i < 1000; ++i) {
        clsSetDisabled inner;
        inner.setTargetForm(m_form.get());
        QVERIFY(!formEnabled(m_form.get()));
        QCOMPARE(Screen::MousePointer(), 11);
    }
    QCOMPARE(Screen::pointerRequests(), requests);
    QVERIFY(!formEnabled(m_form.get()));
    QCOMPARE(Screen::MousePointer(), 11);
    outer.reset();
    QVERIFY(formEnabled(m_form.get()));
    QCOMPARE(Screen::MousePointer(), 0);
    QVERIFY(!QGuiApplication::overrideCursor());
}

void tst_clsSetDisabled::alreadyDisabledWindowStaysDisabled()
{
    setFormEnabled(m_form.get(), false);
    Screen::setMousePointer(2);
    {
        clsSetDisabled guard;
        guard.setTargetForm(m_form.get());
    }
    QVERIFY(!formEnabled(m_form.get()));
    QCOMPARE(Screen::MousePointer(), 2);
    setFormEnabled(m_form.get(), true);
}

void tst_clsSetDisabled::restoredAfterAnException()
{
    const auto handler = [this] {
        clsSetDisabled guard;
        guard.setTargetForm(m_form.get());
        throw std::runtime_error("trapped by the caller");
    };
    QVERIFY_THROWS_EXCEPTION(std::runtime_error, handler());
    QVERIFY(formEnabled(m_form.get()));
    QCOMPARE(Screen::MousePointer(), 0);
}

void tst_clsSetDisabled::secondAssignmentDoesNotLockTheWindow()
{
    {
        clsSetDisabled guard;
        guard.setTargetForm(m_form.get());
        guard.setTargetForm(m_form.get());
        QVERIFY(!formEnabled(m_form.get()));
        QCOMPARE(Screen::MousePointer(), 11);
    }
    QVERIFY(formEnabled(m_form.get()));
    QCOMPARE(Screen::MousePointer(), 0);

    // A window that goes away while guarded is not touched at the end.
    auto *gone = new QWidget;
    {
        clsSetDisabled guard;
        guard.setTargetForm(gone);
        delete gone;
    }
    QCOMPARE(Screen::MousePointer(), 0);
}

QTEST_MAIN(tst_clsSetDisabled)
#include "tst_busyguard.moc"
