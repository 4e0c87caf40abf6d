#include "dialogs/frmbrowse.h"

#include "platform/forms/combobox.h"
#include "platform/forms/foldertreeview.h"
#include "platform/forms/screen.h"
#include "support/testtree.h"

#include <QApplication>
#include <QFile>
#include <QPushButton>
#include <QTest>
#include <QTimer>

using namespace platform;

class tst_frmBrowse : public QObject
{
    Q_OBJECT

private slots:
    void opensOnTheTargetText_data();
    void opensOnTheTargetText();
    void closing_data();
    void closing();
    void runsModallyCentredOnItsOwner();
};

void tst_frmBrowse::opensOnTheTargetText_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("start");
    QTest::addColumn<QString>("selected");

    QTest::newRow("an existing folder is selected") << "Photos/2024"
                                                    << ""
                                                    << "Photos/2024";
    QTest::newRow("the target box wins over the start folder") << "Photos/2024"
                                                               << "Photos"
                                                               << "Photos/2024";
    QTest::newRow("an empty box opens at the start folder") << ""
                                                            << "Photos/.thumbs"
                                                            << "Photos/.thumbs";
    QTest::newRow("an empty box without a start folder opens at the root") << ""
                                                                           << ""
                                                                           << "/";
    QTest::newRow("a folder that is gone opens at the nearest one above") << "Photos/gone/deeper"
                                                                          << ""
                                                                          << "Photos";
    // The batch moves files into what OK writes back: the folder named, never one above it.
    QTest::newRow("a folder typed in another letter case is selected as it is spelt")
        << "PHOTOS/2024"
        << ""
        << "Photos/2024";
    QTest::newRow("a hidden folder is selected") << "Photos/.thumbs"
                                                 << ""
                                                 << "Photos/.thumbs";
    QTest::newRow("a linked folder is selected as the link") << "Linked"
                                                             << ""
                                                             << "Linked";
}

void tst_frmBrowse::opensOnTheTargetText()
{
    QFETCH(QString, text);
    QFETCH(QString, start);
    QFETCH(QString, selected);
    TestTree tree;
    tree.create({QStringLiteral("Photos/2024/"), QStringLiteral("Photos/.thumbs/")});
    QVERIFY(QFile::link(tree.path(QStringLiteral("Photos")), tree.path(QStringLiteral("Linked"))));
    const auto absolute = [&](const QString &relative) {
        return relative.isEmpty() || relative == u"/" ? relative : tree.path(relative);
    };
    ComboBox target;
    target.setText(absolute(text));
    // The owner's busy guard has the hourglass up when the dialog loads.
    Screen::setMousePointer(Screen::vbHourglass);

    frmBrowse browse(nullptr, &target, absolute(start));
    QCOMPARE(browse.FolderTreeview1->SelectedPath(), absolute(selected));
    QCOMPARE(Screen::MousePointer(), Screen::vbDefault);
    QCOMPARE(browse.windowTitle(), QStringLiteral("Select Folder"));

    // Confirming at once writes back what the tree reports.
    browse.cmdOK_Click();
    QCOMPARE(target.Text(), absolute(selected));
    QCOMPARE(browse.result(), int(QDialog::Accepted));
}

void tst_frmBrowse::closing_data()
{
    QTest::addColumn<QString>("action");
    QTest::addColumn<bool>("written");

    QTest::newRow("OK writes the chosen folder") << "ok" << true;
    QTest::newRow("Enter presses OK") << "enter" << true;
    QTest::newRow("Cancel changes nothing") << "cancel" << false;
    QTest::newRow("Esc changes nothing") << "escape" << false;
    QTest::newRow("closing the window changes nothing") << "close" << false;
}

void tst_frmBrowse::closing()
{
    QFETCH(QString, action);
    QFETCH(bool, written);
    TestTree tree;
    tree.create({QStringLiteral("Photos/2023/"), QStringLiteral("Photos/2024/")});
    QWidget owner;
    auto *target = new ComboBox(&owner);
    target->AddItem(QStringLiteral("/history/one"));
    target->AddItem(QStringLiteral("/history/two"));
    target->setText(tree.path(QStringLiteral("Photos/2023")));
    owner.show();

    frmBrowse browse(&owner, target);
    browse.show();
    QVERIFY(QTest::qWaitForWindowExposed(&browse));
    // The user picks another folder.
    browse.FolderTreeview1->setSelectedPath(tree.path(QStringLiteral("Photos/2024")));
    browse.FolderTreeview1->setFocus();

    if (action == u"ok")
        QTest::mouseClick(browse.cmdOK, Qt::LeftButton);
    else if (action == u"enter")
        QTest::keyClick(browse.FolderTreeview1, Qt::Key_Return);
    else if (action == u"cancel")
        QTest::mouseClick(browse.cmdCancel, Qt::LeftButton);
    else if (action == u"escape")
        QTest::keyClick(browse.FolderTreeview1, Qt::Key_Escape);
    else
        browse.close();

    QVERIFY(!browse.isVisible());
    QCOMPARE(target->Text(),
             tree.path(written ? QStringLiteral("Photos/2024") : QStringLiteral("Photos/2023")));
    QCOMPARE(browse.result(), int(written ? QDialog::Accepted : QDialog::Rejected));
    // The history list is never touched.
    QCOMPARE(target->ListCount(), 2);
    QCOMPARE(target->List(0), QStringLiteral("/history/one"));
    QCOMPARE(target->List(1), QStringLiteral("/history/two"));
}

void tst_frmBrowse::runsModallyCentredOnItsOwner()
{
    TestTree tree;
    tree.create({QStringLiteral("Target/")});
    QWidget owner;
    owner.setGeometry(200, 150, 640, 480);
    auto *target = new ComboBox(&owner);
    owner.show();
    QVERIFY(QTest::qWaitForWindowExposed(&owner));

    frmBrowse browse(&owner, target);
    QRect shownAt;
    bool modal = false;
    // Runs inside exec(); pressing OK on the dialog itself always ends it.
    QTimer::singleShot(0, &browse, [&] {
        modal = QApplication::activeModalWidget() == &browse;
        shownAt = browse.geometry();
        browse.FolderTreeview1->setSelectedPath(tree.path(QStringLiteral("Target")));
        QTest::mouseClick(browse.cmdOK, Qt::LeftButton);
    });
    QCOMPARE(browse.exec(), int(QDialog::Accepted));

    QVERIFY(modal);
    QCOMPARE(target->Text(), tree.path(QStringLiteral("Target")));
    const QPoint offset = shownAt.center() - owner.geometry().center();
    QVERIFY2(offset.manhattanLength() <= 2,
             qPrintable(QStringLiteral("off centre by %1,%2").arg(offset.x()).arg(offset.y())));
}

QTEST_MAIN(tst_frmBrowse)
#include "tst_frmbrowse.moc"
