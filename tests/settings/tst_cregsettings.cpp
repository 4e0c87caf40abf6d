#include "platform/hive/registry.h"
#include "settings/cregsettings.h"
#include "support/testhive.h"

#include <QTest>

#include <memory>

using namespace platform;

namespace {

const QByteArray header = "Windows Registry Editor Version 5.00\n\n";
const QString sectionKey = QStringLiteral("Software\\Varnoke Project\\Varnoke\\Settings");

bool keyExists(const QString &path)
{
    HKEY key = 0;
    if (RegOpenKeyExA(HKEY_CURRENT_USER, path, 0, KEY_READ, &key) != ERROR_SUCCESS)
        return false;
    RegCloseKey(key);
    return true;
}

quint32 storedSize(const QString &path, const QString &name)
{
    HKEY key = 0;
    if (RegOpenKeyExA(HKEY_CURRENT_USER, path, 0, KEY_READ, &key) != ERROR_SUCCESS)
        return 0xFFFFFFFFu;
    quint32 size = 0xFFFFFFFFu;
    RegQueryValueExA(key, name, nullptr, nullptr, &size);
    RegCloseKey(key);
    return size;
}

} // namespace

class TestCRegSettings : public QObject
{
    Q_OBJECT

private slots:
    void init()
    {
        m_hive = std::make_unique<TestHive>();
        QVERIFY(m_hive->isValid());
        m_settings.setCompany(QStringLiteral("Varnoke Project"));
        m_settings.setAppName(QStringLiteral("Varnoke"));
    }
    void cleanup()
    {
        // Every operation closes what it opened, whatever its outcome.
        QCOMPARE(openKeyCount(), 0);
        m_hive.reset();
    }

    void defaults()
    {
        const CRegSettings fresh;
        QCOMPARE(fresh.Company(), QStringLiteral("VB and VBA Program Settings"));
        QCOMPARE(fresh.AppName(), QStringLiteral("Varnoke"));
    }

    void reading_data()
    {
        QTest::addColumn<QByteArray>("hive");
        QTest::addColumn<QString>("section");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("defaultValue");
        QTest::addColumn<QString>("expected");

        const QByteArray settings
            = "[HKEY_CURRENT_USER\\Software\\Varnoke Project\\Varnoke\\Settings]\n";
        const QString dflt = QStringLiteral("default");
        const QString stub = QStringLiteral("Stub");
        const QString section = QStringLiteral("Settings");

        QTest::newRow("a stored text reads back")
            << settings + "\"Stub\"=\"Holiday\"\n"
            << section << stub << dflt << QStringLiteral("Holiday");
        QTest::newRow("a value stored empty reads as the default") << settings
                + "\"Stub\"=\"\"\n" << section << stub << dflt << dflt;
        QTest::newRow("a missing value reads as the default") << settings + "\"Other\"=\"x\"\n"
                                                              << section << stub << dflt << dflt;
        QTest::newRow("a missing section reads as the default")
            << settings << QStringLiteral("None") << stub << dflt << dflt;
        QTest::newRow("no hive at all reads as the default")
            << QByteArray() << section << stub << dflt << dflt;
        QTest::newRow("without a default a missing value is empty")
            << settings << section << stub << QString() << QString();
        QTest::newRow("the key * is the unnamed value")
            << settings + "\"*\"=\"star\"\n@=\"unnamed\"\n"
            << section << QStringLiteral("*") << dflt << QStringLiteral("unnamed");
        QTest::newRow("names compare without case")
            << settings + "\"STUB\"=\"x\"\n"
            << QStringLiteral("SETTINGS") << QStringLiteral("stub") << dflt << QStringLiteral("x");
        QTest::newRow("an empty section reads under the application key")
            << QByteArray("[HKEY_CURRENT_USER\\Software\\Varnoke Project\\Varnoke]\n"
                          "\"Stub\"=\"top\"\n")
            << QString() << stub << dflt << QStringLiteral("top");
        QTest::newRow("the type is not looked at: a dword reads as its bytes") << settings
                + "\"Stub\"=dword:00434241\n" << section << stub << dflt << QStringLiteral("ABC");
    }
    void reading()
    {
        QFETCH(QByteArray, hive);
        QFETCH(QString, section);
        QFETCH(QString, key);
        QFETCH(QString, defaultValue);
        QFETCH(QString, expected);

        if (!hive.isEmpty())
            QVERIFY(TestHive::write(m_hive->userHive(), header + hive));
        QCOMPARE(m_settings.GetSetting(section, key, defaultValue), expected);
    }

    void savingCreatesEveryLevel()
    {
        QVERIFY(m_settings.SaveSetting(QStringLiteral("Settings"), QStringLiteral("Stub"),
                                       QStringLiteral("Holiday")));
        QCOMPARE(TestHive::read(m_hive->userHive()),
                 header
                     + "[HKEY_CURRENT_USER\\Software]\n\n"
                       "[HKEY_CURRENT_USER\\Software\\Varnoke Project]\n\n"
                       "[HKEY_CURRENT_USER\\Software\\Varnoke Project\\Varnoke]\n\n"
                       "[HKEY_CURRENT_USER\\Software\\Varnoke Project\\Varnoke\\Settings]\n"
                       "\"Stub\"=\"Holiday\"\n\n");
        QCOMPARE(storedSize(sectionKey, QStringLiteral("Stub")), 8u);
        QCOMPARE(m_settings.GetSetting(QStringLiteral("Settings"), QStringLiteral("Stub")),
                 QStringLiteral("Holiday"));
    }

    void anEmptySettingIsStoredWithSizeZero()
    {
        QVERIFY(
            m_settings.SaveSetting(QStringLiteral("Settings"), QStringLiteral("Stub"), QString()));
        QCOMPARE(storedSize(sectionKey, QStringLiteral("Stub")), 0u);
        QCOMPARE(m_settings.GetSetting(QStringLiteral("Settings"), QStringLiteral("Stub"),
                                       QStringLiteral("Default")),
                 QStringLiteral("Default"));
    }

    void theStarKeyIsTheUnnamedValue()
    {
        const QString section = QStringLiteral("Settings");
        QVERIFY(m_settings.SaveSetting(section, QStringLiteral("*"), QStringLiteral("unnamed")));
        QVERIFY(m_settings.SaveSetting(section, QStringLiteral("Other"), QStringLiteral("o")));
        QVERIFY(TestHive::read(m_hive->userHive()).contains("@=\"unnamed\"\n"));
        QCOMPARE(m_settings.GetSetting(section, QStringLiteral("*")), QStringLiteral("unnamed"));

        QVERIFY(m_settings.DeleteSetting(section, QStringLiteral("*")));
        QCOMPARE(m_settings.GetSetting(section, QStringLiteral("*"), QStringLiteral("gone")),
                 QStringLiteral("gone"));
        QCOMPARE(m_settings.GetSetting(section, QStringLiteral("Other")), QStringLiteral("o"));
        QVERIFY(!m_settings.DeleteSetting(section, QStringLiteral("*")));
    }

    void deleting_data()
    {
        QTest::addColumn<QString>("section");
        QTest::addColumn<QString>("key");
        QTest::addColumn<bool>("result");
        QTest::addColumn<QStringList>("remaining"); // section keys after the call

        const QStringList all = {QStringLiteral("Settings"), QStringLiteral("Settings\\Inner"),
                                 QStringLiteral("frmRename")};
        QTest::newRow("a value") << QStringLiteral("frmRename") << QStringLiteral("Top") << true
                                 << all;
        QTest::newRow("a missing value")
            << QStringLiteral("frmRename") << QStringLiteral("None") << false << all;
        QTest::newRow("a value of a missing section")
            << QStringLiteral("None") << QStringLiteral("Top") << false << all;
        QTest::newRow("a whole section without a key")
            << QStringLiteral("frmRename") << QString() << true
            << QStringList({QStringLiteral("Settings"), QStringLiteral("Settings\\Inner")});
        QTest::newRow("a section that has subkeys stays")
            << QStringLiteral("Settings") << QString() << false << all;
        QTest::newRow("a missing section") << QStringLiteral("None") << QString() << false << all;
    }
    void deleting()
    {
        QFETCH(QString, section);
        QFETCH(QString, key);
        QFETCH(bool, result);
        QFETCH(QStringList, remaining);

        QVERIFY(m_settings.SaveSetting(QStringLiteral("Settings\\Inner"), QStringLiteral("a"),
                                       QStringLiteral("1")));
        QVERIFY(m_settings.SaveSetting(QStringLiteral("frmRename"), QStringLiteral("Top"),
                                       QStringLiteral("600")));
        QCOMPARE(m_settings.DeleteSetting(section, key), result);

        QStringList present;
        for (const QString &name : {QStringLiteral("Settings"), QStringLiteral("Settings\\Inner"),
                                    QStringLiteral("frmRename")}) {
            if (keyExists(QStringLiteral("Software\\Varnoke Project\\Varnoke\\") + name))
                present << name;
        }
        QCOMPARE(present, remaining);
        const bool topKept = section != QStringLiteral("frmRename") || !result;
        QCOMPARE(m_settings.GetSetting(QStringLiteral("frmRename"), QStringLiteral("Top")),
                 topKept ? QStringLiteral("600") : QString());
    }

    void levels_data()
    {
        QTest::addColumn<QString>("company");
        QTest::addColumn<QString>("appName");
        QTest::addColumn<QString>("expectedCompany");
        QTest::addColumn<QString>("expectedAppName");
        QTest::addColumn<QString>("keyPath");

        QTest::newRow("empty texts restore the defaults")
            << QString() << QString() << QStringLiteral("VB and VBA Program Settings")
            << QStringLiteral("Varnoke")
            << QStringLiteral("Software\\VB and VBA Program Settings\\Varnoke\\S");
        QTest::newRow("leading and trailing blanks go")
            << QStringLiteral("  Varnoke Project ") << QStringLiteral(" Tool  ")
            << QStringLiteral("Varnoke Project") << QStringLiteral("Tool")
            << QStringLiteral("Software\\Varnoke Project\\Tool\\S");
        QTest::newRow("blanks only make an empty level, which the path skips")
            << QStringLiteral("   ") << QStringLiteral("Varnoke") << QString()
            << QStringLiteral("Varnoke") << QStringLiteral("Software\\Varnoke\\S");
        QTest::newRow("only blanks are trimmed")
            << QStringLiteral("\tCo\t") << QStringLiteral("App") << QStringLiteral("\tCo\t")
            << QStringLiteral("App") << QStringLiteral("Software\\\tCo\t\\App\\S");
    }
    void levels()
    {
        QFETCH(QString, company);
        QFETCH(QString, appName);
        QFETCH(QString, expectedCompany);
        QFETCH(QString, expectedAppName);
        QFETCH(QString, keyPath);

        m_settings.setCompany(QStringLiteral("Something else"));
        m_settings.setAppName(QStringLiteral("Something else"));
        m_settings.setCompany(company);
        m_settings.setAppName(appName);
        QCOMPARE(m_settings.Company(), expectedCompany);
        QCOMPARE(m_settings.AppName(), expectedAppName);

        QVERIFY(
            m_settings.SaveSetting(QStringLiteral("S"), QStringLiteral("K"), QStringLiteral("v")));
        QVERIFY(keyExists(keyPath));
        QCOMPARE(m_settings.GetSetting(QStringLiteral("S"), QStringLiteral("K")),
                 QStringLiteral("v"));
    }

    void anEmptySectionIsTheApplicationKey()
    {
        QVERIFY(m_settings.SaveSetting(QString(), QStringLiteral("K"), QStringLiteral("v")));
        QVERIFY(TestHive::read(m_hive->userHive())
                    .contains("[HKEY_CURRENT_USER\\Software\\Varnoke Project\\Varnoke]\n"
                              "\"K\"=\"v\"\n"));
        QCOMPARE(m_settings.GetSetting(QString(), QStringLiteral("K")), QStringLiteral("v"));
    }

    void aStoreThatCannotBeWrittenReportsFalse()
    {
        // The settings folder's place is taken by a file.
        QVERIFY(TestHive::write(m_hive->root() + QStringLiteral("/config/varnoke"), "x"));
        QVERIFY(
            !m_settings.SaveSetting(QStringLiteral("S"), QStringLiteral("K"), QStringLiteral("v")));
        QVERIFY(!m_settings.DeleteSetting(QStringLiteral("S")));
        QCOMPARE(
            m_settings.GetSetting(QStringLiteral("S"), QStringLiteral("K"), QStringLiteral("d")),
            QStringLiteral("d"));
    }

private:
    std::unique_ptr<TestHive> m_hive;
    CRegSettings m_settings;
};

QTEST_GUILESS_MAIN(TestCRegSettings)
#include "tst_cregsettings.moc"
