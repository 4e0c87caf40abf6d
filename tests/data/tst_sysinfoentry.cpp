#include "platform/hive/registry.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

using namespace Qt::StringLiterals;

// The install points the machine settings at the system information viewer with a shell
// script. These tests run the script against fake viewers and read its result back the way the
// About box reads it, through the registry, so the script and the hive reader cannot drift apart.
class tst_SysInfoEntry : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void entry_data();
    void entry();
    void pathIsEscaped();

private:
    void setViewers(const QStringList &names, const QString &dir);
    int runScript(const QString &viewerDir);
    QString readViewer(bool *found);
    QString hivePath() const { return m_dir->path() + QStringLiteral("/xdg/varnoke/machine.reg"); }

    std::unique_ptr<QTemporaryDir> m_dir;
    QString m_tools;
};

void tst_SysInfoEntry::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    // Only the tools the script needs, so a viewer installed on this machine cannot answer.
    m_tools = m_dir->path() + QStringLiteral("/tools");
    QVERIFY(QDir().mkpath(m_tools));
    for (const char *tool : {"grep", "sed", "rm", "rmdir", "mkdir", "mv", "chmod", "dirname"}) {
        const QString name = QString::fromLatin1(tool);
        const QString real = QStandardPaths::findExecutable(name);
        QVERIFY2(!real.isEmpty(), tool);
        QVERIFY(QFile::link(real, m_tools + u'/' + name));
    }
    platform::HiveLocation location = platform::hiveLocation();
    location.machineFolders = {m_dir->path() + QStringLiteral("/xdg")};
    platform::setHiveLocation(location);
}

void tst_SysInfoEntry::setViewers(const QStringList &names, const QString &dir)
{
    QDir(dir).removeRecursively();
    QVERIFY(QDir().mkpath(dir));
    for (const QString &name : names) {
        const bool executable = !name.endsWith(u'-');
        QFile file(dir + u'/' + (executable ? name : name.chopped(1)));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("#!/bin/sh\n");
        file.close();
        const QFile::Permissions readWrite = QFile::ReadOwner | QFile::WriteOwner;
        const QFile::Permissions runnable = QFile::ExeOwner | QFile::ReadOther | QFile::ExeOther;
        QVERIFY(file.setPermissions(executable ? readWrite | runnable : readWrite));
    }
}

int tst_SysInfoEntry::runScript(const QString &viewerDir)
{
    QProcess script;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("PATH"), viewerDir + u':' + m_tools);
    script.setProcessEnvironment(env);
    script.setProcessChannelMode(QProcess::ForwardedChannels);
    script.start(QStringLiteral(VARNOKE_SYSINFO_SCRIPT), {hivePath()});
    if (!script.waitForFinished(30000) || script.exitStatus() != QProcess::NormalExit)
        return -1;
    return script.exitCode();
}

// What the About box does: open the key with its access mask and read "PATH".
QString tst_SysInfoEntry::readViewer(bool *found)
{
    *found = false;
    platform::HKEY key = 0;
    if (platform::RegOpenKeyExA(platform::HKEY_LOCAL_MACHINE,
                                QStringLiteral("SOFTWARE\\Microsoft\\Shared Tools\\MSINFO"), 0,
                                0x2003F, &key)
        != platform::ERROR_SUCCESS)
        return QString();
    quint32 type = 0;
    QString data;
    const platform::LSTATUS status
        = platform::RegQueryValueExA(key, QStringLiteral("PATH"), &type, &data, nullptr);
    platform::RegCloseKey(key);
    *found = status == platform::ERROR_SUCCESS && type == platform::REG_SZ;
    return data;
}

void tst_SysInfoEntry::entry_data()
{
    // Viewer names; a trailing "-" makes a file of that name that is not executable. "before"
    // runs the script once first (null: no earlier run); "admin" puts an administrator's own
    // file in place first. "expected" is the viewer named afterwards, empty for no entry.
    QTest::addColumn<QStringList>("before");
    QTest::addColumn<QStringList>("after");
    QTest::addColumn<bool>("admin");
    QTest::addColumn<QString>("expected");

    const QStringList none;
    const QStringList noRun = QStringList{QStringLiteral("<no run>")};
    QTest::newRow("hardinfo is written")
        << noRun << QStringList{u"hardinfo"_s} << false << u"hardinfo"_s;
    QTest::newRow("hardinfo2 is preferred to hardinfo")
        << noRun << QStringList{u"hardinfo"_s, u"hardinfo2"_s} << false << u"hardinfo2"_s;
    QTest::newRow("kinfocenter when no hardinfo is installed")
        << noRun << QStringList{u"kinfocenter"_s} << false << u"kinfocenter"_s;
    QTest::newRow("no viewer writes no entry") << noRun << none << false << QString();
    QTest::newRow("a file that cannot run is no viewer")
        << noRun << QStringList{u"hardinfo-"_s} << false << QString();
    QTest::newRow("the entry goes when its viewer goes")
        << QStringList{u"hardinfo"_s} << none << false << QString();
    QTest::newRow("the entry follows a better viewer")
        << QStringList{u"hardinfo"_s} << QStringList{u"hardinfo2"_s, u"hardinfo"_s} << false
        << u"hardinfo2"_s;
    QTest::newRow("an administrator's file is kept when a viewer is installed")
        << noRun << QStringList{u"hardinfo"_s} << true << u"/opt/admin/sysinfo"_s;
    QTest::newRow("an administrator's file is kept when no viewer is left")
        << noRun << none << true << u"/opt/admin/sysinfo"_s;
}

void tst_SysInfoEntry::entry()
{
    QFETCH(QStringList, before);
    QFETCH(QStringList, after);
    QFETCH(bool, admin);
    QFETCH(QString, expected);

    const QString viewers = m_dir->path() + QStringLiteral("/viewers");
    QByteArray adminText;
    if (admin) {
        adminText = "Windows Registry Editor Version 5.00\n\n"
                    "[HKEY_LOCAL_MACHINE\\SOFTWARE\\Microsoft\\Shared Tools\\MSINFO]\n"
                    "\"PATH\"=\"/opt/admin/sysinfo\"\n";
        QVERIFY(QDir().mkpath(QFileInfo(hivePath()).path()));
        QFile file(hivePath());
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(adminText);
    }
    if (before != QStringList{QStringLiteral("<no run>")}) {
        setViewers(before, viewers);
        QCOMPARE(runScript(viewers), 0);
        QVERIFY(QFile::exists(hivePath()));
    }

    setViewers(after, viewers);
    QCOMPARE(runScript(viewers), 0);

    bool found = false;
    const QString viewer = readViewer(&found);
    if (expected.isEmpty()) {
        QVERIFY(!found);
        QVERIFY(!QFile::exists(hivePath()));
        QVERIFY(!QFileInfo::exists(QFileInfo(hivePath()).path()));
    } else {
        QVERIFY(found);
        QCOMPARE(viewer, expected.startsWith(u'/') ? expected : viewers + u'/' + expected);
        QCOMPARE(QFileInfo(hivePath()).permissions() & QFile::ReadOther, QFile::ReadOther);
    }
    if (admin) {
        QFile file(hivePath());
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), adminText);
    }
}

void tst_SysInfoEntry::pathIsEscaped()
{
    const QString viewers = m_dir->path() + QStringLiteral("/odd \"quoted\" \\ folder");
    setViewers({QStringLiteral("hardinfo")}, viewers);
    QCOMPARE(runScript(viewers), 0);

    bool found = false;
    QCOMPARE(readViewer(&found), viewers + QStringLiteral("/hardinfo"));
    QVERIFY(found);
}

QTEST_GUILESS_MAIN(tst_SysInfoEntry)
#include "tst_sysinfoentry.moc"
