#include "platform/runtime/vbsettings.h"
#include "settings/formposition.h"
#include "support/testhive.h"

#include <QApplication>
#include <QFileInfo>
#include <QScreen>
#include <QTest>
#include <QWidget>

#include <memory>

using namespace platform;

Q_DECLARE_METATYPE(FormBounds)

namespace {

const QString title = QStringLiteral("Varnoke");
const QString formName = QStringLiteral("frmTest");

QString stored(const QString &key)
{
    return GetSetting(title, formName, key, QStringLiteral("<none>"));
}

void store(const QString &key, const QString &text)
{
    SaveSetting(title, formName, key, text);
}

void storeBounds(int top, int left, int width, int height)
{
    store(QStringLiteral("Top"), QString::number(top));
    store(QStringLiteral("Left"), QString::number(left));
    store(QStringLiteral("Width"), QString::number(width));
    store(QStringLiteral("Height"), QString::number(height));
}

QStringList storedBounds()
{
    return {stored(QStringLiteral("WindowState")), stored(QStringLiteral("Top")),
            stored(QStringLiteral("Left")), stored(QStringLiteral("Width")),
            stored(QStringLiteral("Height"))};
}

std::unique_ptr<QWidget> newForm()
{
    auto form = std::make_unique<QWidget>();
    form->setObjectName(formName);
    return form;
}

QRect twipsRect(int left, int top, int width, int height)
{
    return QRect(left / 15, top / 15, width / 15, height / 15);
}

} // namespace

class TestFormPosition : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { QCoreApplication::setApplicationName(title); }
    void init()
    {
        m_hive = std::make_unique<TestHive>();
        QVERIFY(m_hive->isValid());
    }
    void cleanup() { m_hive.reset(); }

    void pullBack_data()
    {
        QTest::addColumn<FormBounds>("stored");
        QTest::addColumn<FormBounds>("expected");

        // A screen of 12000 x 9000 twips; the window is 4000 x 3000.
        QTest::newRow("a window on the screen stays")
            << FormBounds{1000, 2000, 4000, 3000} << FormBounds{1000, 2000, 4000, 3000};
        QTest::newRow("a top below the bottom edge puts the bottom edge on it")
            << FormBounds{15000, 2000, 4000, 3000} << FormBounds{6000, 2000, 4000, 3000};
        QTest::newRow("a left beyond the right edge puts the right edge on it")
            << FormBounds{1000, 20000, 4000, 3000} << FormBounds{1000, 8000, 4000, 3000};
        QTest::newRow("a left exactly at the width is off the screen")
            << FormBounds{1000, 12000, 4000, 3000} << FormBounds{1000, 8000, 4000, 3000};
        QTest::newRow("a top exactly at the height is off the screen")
            << FormBounds{9000, 2000, 4000, 3000} << FormBounds{6000, 2000, 4000, 3000};
        QTest::newRow("both corners at once")
            << FormBounds{99000, 99000, 4000, 3000} << FormBounds{6000, 8000, 4000, 3000};
        QTest::newRow("a window partly on the screen stays")
            << FormBounds{8999, 11999, 4000, 3000} << FormBounds{8999, 11999, 4000, 3000};
        QTest::newRow("negative positions stay")
            << FormBounds{-5000, -7000, 4000, 3000} << FormBounds{-5000, -7000, 4000, 3000};
    }
    void pullBack()
    {
        QFETCH(FormBounds, stored);
        QFETCH(FormBounds, expected);
        QCOMPARE(pullBackOntoScreen(stored, 12000, 9000), expected);
    }

    void firstRunKeepsTheDesign()
    {
        auto form = newForm();
        form->resize(500, 300);
        RestoreFormPosition(*form);
        QCOMPARE(form->size(), QSize(500, 300));
        QVERIFY(!form->testAttribute(Qt::WA_Moved)); // placed as the platform places it
        QCOMPARE(form->windowState(), Qt::WindowNoState);
        QVERIFY(!QFileInfo::exists(m_hive->userHive()));
    }

    void normalWindowRoundTrip()
    {
        auto form = newForm();
        form->move(30, 40);
        form->resize(500, 400);
        form->show();
        QVERIFY(QTest::qWaitForWindowExposed(form.get()));
        const QRect frame = form->frameGeometry();
        SaveFormPosition(*form);
        QCOMPARE(
            storedBounds(),
            QStringList({QStringLiteral("0"), QString::number(frame.top() * 15),
                         QString::number(frame.left() * 15), QString::number(frame.width() * 15),
                         QString::number(frame.height() * 15)}));

        // Restored before the first show: the outer frame comes back where it was, as large
        // as it was, run after run.
        auto next = newForm();
        RestoreFormPosition(*next);
        next->show();
        QVERIFY(QTest::qWaitForWindowExposed(next.get()));
        QTRY_COMPARE(next->frameGeometry(), frame);
        const QStringList saved = storedBounds();
        SaveFormPosition(*next);
        QCOMPARE(storedBounds(), saved);
    }

    void offScreenWindowIsPulledBack()
    {
        const QRect screen = QGuiApplication::primaryScreen()->geometry();
        // A top below the bottom edge, and a left exactly at the right edge.
        storeBounds((screen.height() + 100) * 15, screen.width() * 15, 6000, 4500);
        auto form = newForm();
        RestoreFormPosition(*form);
        form->show();
        QVERIFY(QTest::qWaitForWindowExposed(form.get()));
        QTRY_COMPARE(form->frameGeometry(),
                     QRect(screen.width() - 400, screen.height() - 300, 400, 300));
    }

    void valuesThatCannotBeUsedKeepTheCurrentOnes_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("text");

        QTest::newRow("a top that is not a number")
            << QStringLiteral("Top") << QStringLiteral("abc");
        QTest::newRow("an empty left") << QStringLiteral("Left") << QString();
        QTest::newRow("a left with garbage after it")
            << QStringLiteral("Left") << QStringLiteral("600px");
        QTest::newRow("a negative width") << QStringLiteral("Width") << QStringLiteral("-300");
        QTest::newRow("a zero height") << QStringLiteral("Height") << QStringLiteral("0");
        QTest::newRow("a top beyond any screen")
            << QStringLiteral("Top") << QStringLiteral("1E+30");
        QTest::newRow("a state that is not a number")
            << QStringLiteral("WindowState") << QStringLiteral("max");
        QTest::newRow("a state that does not exist")
            << QStringLiteral("WindowState") << QStringLiteral("7");
    }
    void valuesThatCannotBeUsedKeepTheCurrentOnes()
    {
        QFETCH(QString, key);
        QFETCH(QString, text);

        storeBounds(600, 450, 6000, 4500);
        store(QStringLiteral("WindowState"), QStringLiteral("0"));
        store(key, text);

        auto form = newForm();
        form->move(10, 20);
        form->resize(300, 200);
        RestoreFormPosition(*form);

        QRect expected = twipsRect(450, 600, 6000, 4500);
        if (key == QStringLiteral("Top"))
            expected.moveTop(20);
        if (key == QStringLiteral("Left"))
            expected.moveLeft(10);
        if (key == QStringLiteral("Width"))
            expected.setWidth(300);
        if (key == QStringLiteral("Height"))
            expected.setHeight(200);
        QCOMPARE(QRect(form->pos(), form->size()), expected);
        QCOMPARE(form->windowState(), Qt::WindowNoState);
    }

    void minimizedWindowStoresNothing()
    {
        storeBounds(600, 450, 6000, 4500);
        store(QStringLiteral("WindowState"), QStringLiteral("0"));
        const QStringList before = storedBounds();

        auto form = newForm();
        form->setGeometry(100, 100, 200, 150);
        form->showMinimized();
        QCOMPARE(form->windowState(), Qt::WindowMinimized);
        SaveFormPosition(*form);
        QCOMPARE(storedBounds(), before);

        // So the next start restores the state and bounds of the save before.
        auto next = newForm();
        RestoreFormPosition(*next);
        QCOMPARE(QRect(next->pos(), next->size()), twipsRect(450, 600, 6000, 4500));
        QCOMPARE(next->windowState(), Qt::WindowNoState);
    }

    void maximizedWindowStoresOnlyItsState()
    {
        storeBounds(600, 450, 6000, 4500);
        store(QStringLiteral("WindowState"), QStringLiteral("0"));

        auto form = newForm();
        form->setGeometry(100, 100, 200, 150);
        form->showMaximized();
        QVERIFY(QTest::qWaitForWindowExposed(form.get()));
        SaveFormPosition(*form);
        QCOMPARE(storedBounds(),
                 QStringList({QStringLiteral("2"), QStringLiteral("600"), QStringLiteral("450"),
                              QStringLiteral("6000"), QStringLiteral("4500")}));
    }

    void maximizedWindowKeepsTheStoredBoundsAsItsNormalPlacement()
    {
        storeBounds(600, 450, 6000, 4500);
        store(QStringLiteral("WindowState"), QStringLiteral("2"));

        auto form = newForm();
        RestoreFormPosition(*form);
        form->show();
        QVERIFY(QTest::qWaitForWindowExposed(form.get()));
        QVERIFY(form->isMaximized());

        form->showNormal();
        QTRY_COMPARE(form->frameGeometry(), twipsRect(450, 600, 6000, 4500));
    }

    void storedStateIsApplied()
    {
        store(QStringLiteral("WindowState"), QStringLiteral("1"));
        auto form = newForm();
        RestoreFormPosition(*form);
        QCOMPARE(form->windowState(), Qt::WindowMinimized);
    }

private:
    std::unique_ptr<TestHive> m_hive;
};

QTEST_MAIN(TestFormPosition)
#include "tst_formposition.moc"
