#include "dialogs/frmabout.h"

#include "platform/forms/msgboxrecorder.h"
#include "platform/hive/registry.h"
#include "platform/shell/shellexecute.h"
#include "support/testhive.h"
#include "support/testtree.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QTest>
#include <QUrl>

using namespace platform;
using namespace Qt::StringLiterals;

namespace {

const QString opener = QStringLiteral("/usr/bin/xdg-open");

// Starts nothing. The desktop's opener "starts" always; any other program only when it is an
// executable file, as a real start would fail for anything else. Only what started is recorded.
class FakeLauncher : public ShellLauncher
{
public:
    QString defaultApplication(const QString &) override
    {
        return QStringLiteral("viewer.desktop");
    }
    bool startDetached(const QString &program, const QStringList &arguments,
                       const QString &) override
    {
        const bool starts = program == opener || QFileInfo(program).isExecutable();
        if (starts)
            started << (QStringList{program} + arguments).join(u' ');
        return starts;
    }
    QString findProgram(const QString &name) override { return u"/usr/bin/" + name; }

    QStringList started;
};

QByteArray machineHive(const QString &keys)
{
    return QByteArrayLiteral("Windows Registry Editor Version 5.00\r\n\r\n") + keys.toUtf8();
}

// The address names the README at the top of the source tree, which is there.
void verifySourceTreePage(const QString &address)
{
    const QFileInfo page(QUrl(address).toLocalFile());
    QVERIFY2(page.exists(), qPrintable(address));
    QCOMPARE(page.fileName(), QStringLiteral("README.md"));
    QVERIFY2(QFileInfo::exists(page.dir().filePath(QStringLiteral("src/dialogs/frmabout.h"))),
             qPrintable(address));
}

QIcon solidIcon(const QColor &color)
{
    QPixmap pixmap(32, 32);
    pixmap.fill(color);
    return QIcon(pixmap);
}

} // namespace

class tst_frmAbout : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void showsTheProgramsTexts();
    void versionLineNeverPads_data();
    void versionLineNeverPads();
    void showsTheMainWindowsIcon();
    void okAndEscClose();
    void disclaimerOpensTheHelp_data();
    void disclaimerOpensTheHelp();
    void helpPageIsWhereTheProgramRuns_data();
    void helpPageIsWhereTheProgramRuns();
    void systemInformation_data();
    void systemInformation();
    void getKeyValue_data();
    void getKeyValue();

private:
    FakeLauncher m_launcher;
    ShellLauncher *m_previous = nullptr;
};

void tst_frmAbout::initTestCase()
{
    QApplication::setApplicationName(QStringLiteral("Varnoke"));
}

void tst_frmAbout::init()
{
    m_launcher.started.clear();
    m_previous = setShellLauncher(&m_launcher);
}

void tst_frmAbout::cleanup()
{
    setShellLauncher(m_previous);
}

void tst_frmAbout::showsTheProgramsTexts()
{
    frmAbout about;
    QCOMPARE(about.windowTitle(), QStringLiteral("About Varnoke"));
    QCOMPARE(about.lblTitle->text(), QStringLiteral("Varnoke"));
    QCOMPARE(about.lblVersion->text(), QStringLiteral("Version " VARNOKE_VERSION));
    QCOMPARE(about.lblCopyright->text(), QStringLiteral("Copyright \u00A9 2026 Varnoke Project"));
    QCOMPARE(about.lblDisclaimer->text(),
             QStringLiteral("This program is freeware and is unsupported."));
    QCOMPARE(about.cmdOK->text(), QStringLiteral("OK"));
    QVERIFY(about.cmdOK->isDefault());
    QCOMPARE(about.cmdSysInfo->text(), QStringLiteral("&System Info..."));
    QVERIFY(!about.helpAddress().isEmpty());
}

void tst_frmAbout::versionLineNeverPads_data()
{
    QTest::addColumn<int>("major");
    QTest::addColumn<int>("minor");
    QTest::addColumn<int>("revision");
    QTest::addColumn<QString>("line");

    QTest::newRow("three numbers joined by dots") << 3 << 1 << 12 << "Version 3.1.12";
    QTest::newRow("a one-digit revision is not padded") << 2 << 0 << 8 << "Version 2.0.8";
    QTest::newRow("zeros stay single") << 0 << 0 << 0 << "Version 0.0.0";
    QTest::newRow("large numbers in full") << 10 << 200 << 3000 << "Version 10.200.3000";
}

void tst_frmAbout::versionLineNeverPads()
{
    QFETCH(int, major);
    QFETCH(int, minor);
    QFETCH(int, revision);
    QFETCH(QString, line);
    QCOMPARE(frmAbout::versionLine(major, minor, revision), line);
}

void tst_frmAbout::showsTheMainWindowsIcon()
{
    QApplication::setWindowIcon(solidIcon(Qt::blue));
    const auto shownColour = [](const frmAbout &about) {
        const QPixmap pixmap = about.picIcon->pixmap();
        return pixmap.isNull() ? QColor() : QColor(pixmap.toImage().pixel(16, 16));
    };

    QWidget mainWindow;
    mainWindow.setWindowIcon(solidIcon(Qt::red));
    frmAbout owned(&mainWindow);
    QCOMPARE(shownColour(owned), QColor(Qt::red));

    frmAbout alone;
    QCOMPARE(shownColour(alone), QColor(Qt::blue));
    QApplication::setWindowIcon(QIcon());
}

void tst_frmAbout::okAndEscClose()
{
    frmAbout about;
    about.show();
    QVERIFY(QTest::qWaitForWindowExposed(&about));
    QTest::mouseClick(about.cmdOK, Qt::LeftButton);
    QVERIFY(!about.isVisible());

    about.show();
    QVERIFY(QTest::qWaitForWindowExposed(&about));
    QTest::keyClick(&about, Qt::Key_Escape);
    QVERIFY(!about.isVisible());

    about.show();
    QVERIFY(QTest::qWaitForWindowExposed(&about));
    QTest::keyClick(&about, Qt::Key_Return);
    QVERIFY(!about.isVisible());
    QVERIFY(m_launcher.started.isEmpty());
}

void tst_frmAbout::disclaimerOpensTheHelp_data()
{
    QTest::addColumn<bool>("local");
    QTest::addColumn<QString>("address");

    QTest::newRow("the installed readme opens as a document") << true << "";
    QTest::newRow("a web address is handed on as it is") << false << "https://example.org/help";
}

void tst_frmAbout::disclaimerOpensTheHelp()
{
    QFETCH(bool, local);
    QFETCH(QString, address);
    TestTree tree;
    tree.create({QStringLiteral("doc/varnoke/README.md")}, "# Varnoke\n");
    const QString readme = tree.path(QStringLiteral("doc/varnoke/README.md"));
    if (local)
        address = QUrl::fromLocalFile(readme).toString();

    frmAbout about;
    about.setHelpAddress(address);
    about.show();
    QVERIFY(QTest::qWaitForWindowExposed(&about));
    QTest::mouseClick(about.lblDisclaimer, Qt::LeftButton);

    QCOMPARE(m_launcher.started, QStringList{opener + u' ' + (local ? readme : address)});
}

void tst_frmAbout::helpPageIsWhereTheProgramRuns_data()
{
    QTest::addColumn<QStringList>("files");
    QTest::addColumn<QString>("programFolder");
    QTest::addColumn<QString>("page"); // empty: the README of the source tree

    QTest::newRow("installed: the page installed under the program's own prefix")
        << QStringList{u"opt/v/bin/varnoke"_s, u"opt/v/share/doc/varnoke/README.md"_s}
        << u"opt/v/bin"_s << u"opt/v/share/doc/varnoke/README.md"_s;
    QTest::newRow("run from the build tree: the source tree's page")
        << QStringList{u"build/src/app/varnoke"_s} << u"build/src/app"_s << QString();
}

void tst_frmAbout::helpPageIsWhereTheProgramRuns()
{
    QFETCH(QStringList, files);
    QFETCH(QString, programFolder);
    QFETCH(QString, page);
    TestTree tree;
    tree.create(files);

    const QString address = frmAbout::defaultHelpAddress(tree.path(programFolder));
    if (!QUrl(address).isLocalFile())
        QSKIP("The build names a help address of its own");
    if (page.isEmpty())
        verifySourceTreePage(address);
    else
        QCOMPARE(QUrl(address).toLocalFile(), tree.path(page));
    // The box itself runs here from the build tree, and opens the source tree's page too.
    verifySourceTreePage(frmAbout().helpAddress());
}

void tst_frmAbout::systemInformation_data()
{
    QTest::addColumn<QString>("keys"); // "%1" stands for the test's folder
    QTest::addColumn<QStringList>("files");
    QTest::addColumn<QString>("started"); // empty: nothing starts and the box is shown

    const QString pathKey
        = QStringLiteral("[HKEY_LOCAL_MACHINE\\SOFTWARE\\Microsoft\\Shared Tools\\MSINFO]\r\n");
    const QString locationKey
        = QStringLiteral("[HKEY_LOCAL_MACHINE\\SOFTWARE\\Microsoft\\Shared Tools Location]\r\n");

    QTest::newRow("PATH names a program that runs")
        << pathKey + u"\"PATH\"=\"%1/tools/sysinfo\"\r\n"
        << QStringList{u"tools/sysinfo"_s} << "tools/sysinfo";
    QTest::newRow("PATH names a file that is not there")
        << pathKey + u"\"PATH\"=\"%1/tools/sysinfo\"\r\n"
        << QStringList{u"tools/"_s} << "";
    QTest::newRow("neither key is there")
        << QString() << QStringList{u"tools/MSINFO32.EXE"_s} << "";
    QTest::newRow("the key without the value") << pathKey + u"\"Other\"=\"%1/tools/sysinfo\"\r\n"
                                               << QStringList{u"tools/sysinfo"_s} << "";
    QTest::newRow("an empty PATH starts nothing") << pathKey + u"\"PATH\"=\"\"\r\n"
                                                  << QStringList{} << "";
    QTest::newRow("the MSINFO folder holds the viewer")
        << locationKey + u"\"MSINFO\"=\"%1/tools\"\r\n"
        << QStringList{u"tools/MSINFO32.EXE"_s} << "tools/MSINFO32.EXE";
    QTest::newRow("the viewer's name is found in any case and started as stored")
        << locationKey + u"\"MSINFO\"=\"%1/tools/\"\r\n"
        << QStringList{u"tools/msinfo32.exe"_s} << "tools/msinfo32.exe";
    QTest::newRow("the MSINFO folder without the viewer")
        << locationKey + u"\"MSINFO\"=\"%1/tools\"\r\n"
        << QStringList{u"tools/other.exe"_s} << "";
    QTest::newRow("a PATH that fails is not followed by the folder")
        << pathKey + u"\"PATH\"=\"%1/gone\"\r\n\r\n" + locationKey + u"\"MSINFO\"=\"%1/tools\"\r\n"
        << QStringList{u"tools/MSINFO32.EXE"_s} << "";
}

void tst_frmAbout::systemInformation()
{
    QFETCH(QString, keys);
    QFETCH(QStringList, files);
    QFETCH(QString, started);
    TestHive hive;
    TestTree tree;
    for (const QString &file : std::as_const(files)) {
        tree.create({file}, "#!/bin/sh\n");
        if (!file.endsWith(u'/'))
            QFile::setPermissions(tree.path(file), QFile::ReadOwner | QFile::ExeOwner);
    }
    if (!keys.isEmpty())
        QVERIFY(TestHive::write(hive.machineHive(),
                                machineHive(QString(keys).replace(u"%1"_s, tree.root()))));
    MsgBoxRecorder boxes;
    const int openKeys = openKeyCount();

    frmAbout about;
    QTest::mouseClick(about.cmdSysInfo, Qt::LeftButton);

    QCOMPARE(openKeyCount(), openKeys);
    if (started.isEmpty()) {
        QVERIFY(m_launcher.started.isEmpty());
        QCOMPARE(boxes.boxes().size(), 1);
        QCOMPARE(boxes.boxes().at(0).prompt,
                 QStringLiteral("System Information Is Unavailable At This Time"));
        QCOMPARE(boxes.boxes().at(0).buttons, vbOKOnly);
        QCOMPARE(boxes.boxes().at(0).title, QStringLiteral("Varnoke"));
    } else {
        QCOMPARE(m_launcher.started, QStringList{tree.path(started)});
        QVERIFY(boxes.boxes().isEmpty());
    }
}

void tst_frmAbout::getKeyValue_data()
{
    QTest::addColumn<QString>("values");
    QTest::addColumn<QString>("key");
    QTest::addColumn<bool>("read");
    QTest::addColumn<QString>("value"); // KeyVal comes in as "before"

    QTest::newRow("a text as it stands") << "\"V\"=\"C:\\\\Tools\\\\a b\""
                                         << "K" << true << "C:\\Tools\\a b";
    QTest::newRow("an empty text") << "\"V\"=\"\""
                                   << "K" << true << "";
    QTest::newRow("a double word in decimal, every byte counted") << "\"V\"=dword:00000105"
                                                                  << "K" << true << "261";
    QTest::newRow("a double word with the top bit set is negative") << "\"V\"=dword:ffffffff"
                                                                    << "K" << true << "-1";
    QTest::newRow("another type leaves the text alone") << "\"V\"=hex:01,02"
                                                        << "K" << true << "before";
    QTest::newRow("a missing value empties the text") << "\"W\"=\"x\""
                                                      << "K" << false << "";
    QTest::newRow("a missing key empties the text") << "\"V\"=\"x\""
                                                    << "Gone" << false << "";
}

void tst_frmAbout::getKeyValue()
{
    QFETCH(QString, values);
    QFETCH(QString, key);
    QFETCH(bool, read);
    QFETCH(QString, value);
    TestHive hive;
    QVERIFY(
        TestHive::write(hive.machineHive(),
                        machineHive(u"[HKEY_LOCAL_MACHINE\\SOFTWARE\\K]\r\n" + values + u"\r\n")));
    const int openKeys = openKeyCount();

    QString KeyVal = QStringLiteral("before");
    QCOMPARE(
        frmAbout::GetKeyValue(HKEY_LOCAL_MACHINE, u"SOFTWARE\\" + key, QStringLiteral("V"), KeyVal),
        read);
    QCOMPARE(KeyVal, value);
    QCOMPARE(openKeyCount(), openKeys);
}

QTEST_MAIN(tst_frmAbout)
#include "tst_frmabout.moc"
