#include "platform/hive/registry.h"
#include "platform/runtime/vberror.h"
#include "platform/runtime/vbsettings.h"
#include "support/testhive.h"

#include <QTest>

#include <functional>
#include <memory>

using namespace platform;

Q_DECLARE_METATYPE(std::function<void()>)

namespace {

bool keyExists(const QString &path)
{
    HKEY key = 0;
    if (RegOpenKeyExA(HKEY_CURRENT_USER, path, 0, KEY_READ, &key) != ERROR_SUCCESS)
        return false;
    RegCloseKey(key);
    return true;
}

const QString app = QStringLiteral("Varnoke");

} // namespace

class TestVbSettings : public QObject
{
    Q_OBJECT

private slots:
    void init()
    {
        m_hive = std::make_unique<TestHive>();
        QVERIFY(m_hive->isValid());
    }
    void cleanup()
    {
        QCOMPARE(openKeyCount(), 0);
        m_hive.reset();
    }

    void savedValuesLiveUnderTheProgramSettingsKey()
    {
        QCOMPARE(GetSetting(app, QStringLiteral("frmRename"), QStringLiteral("Top"),
                            QStringLiteral("none")),
                 QStringLiteral("none"));
        SaveSetting(app, QStringLiteral("frmRename"), QStringLiteral("Top"), QStringLiteral("600"));
        SaveSetting(app, QStringLiteral("frmRename"), QStringLiteral("Left"),
                    QStringLiteral("450"));
        SaveSetting(app, QStringLiteral("frmRename"), QStringLiteral("TOP"), QStringLiteral("615"));
        QVERIFY(
            keyExists(QStringLiteral("Software\\VB and VBA Program Settings\\Varnoke\\frmRename")));
        QCOMPARE(GetSetting(app, QStringLiteral("FRMRENAME"), QStringLiteral("top")),
                 QStringLiteral("615"));
        using Pair = std::pair<QString, QString>;
        QCOMPARE(GetAllSettings(app, QStringLiteral("frmRename")),
                 QList<Pair>({Pair{QStringLiteral("Top"), QStringLiteral("615")},
                              Pair{QStringLiteral("Left"), QStringLiteral("450")}}));
        QVERIFY(GetAllSettings(app, QStringLiteral("None")).isEmpty());
    }

    void deletingGoesAsDeepAsAsked()
    {
        SaveSetting(app, QStringLiteral("A"), QStringLiteral("k"), QStringLiteral("1"));
        SaveSetting(app, QStringLiteral("A"), QStringLiteral("j"), QStringLiteral("2"));
        SaveSetting(app, QStringLiteral("B"), QStringLiteral("k"), QStringLiteral("3"));
        SaveSetting(QStringLiteral("Other"), QStringLiteral("A"), QStringLiteral("k"),
                    QStringLiteral("4"));

        DeleteSetting(app, QStringLiteral("A"), QStringLiteral("k"));
        QCOMPARE(GetSetting(app, QStringLiteral("A"), QStringLiteral("k")), QString());
        QCOMPARE(GetSetting(app, QStringLiteral("A"), QStringLiteral("j")), QStringLiteral("2"));
        DeleteSetting(app, QStringLiteral("A"));
        QVERIFY(!keyExists(QStringLiteral("Software\\VB and VBA Program Settings\\Varnoke\\A")));
        SaveSetting(app, QStringLiteral("B"), QStringLiteral("k"), QStringLiteral("3"));
        DeleteSetting(app); // the whole application, sections and all
        QVERIFY(!keyExists(QStringLiteral("Software\\VB and VBA Program Settings\\Varnoke")));
        QCOMPARE(GetSetting(QStringLiteral("Other"), QStringLiteral("A"), QStringLiteral("k")),
                 QStringLiteral("4"));
    }

    void misuseRaisesError5_data()
    {
        QTest::addColumn<std::function<void()>>("call");
        const QString s = QStringLiteral("S");
        const QString k = QStringLiteral("K");
        QTest::newRow("saving without an application")
            << std::function<void()>([=] { SaveSetting(QString(), s, k, k); });
        QTest::newRow("saving without a section")
            << std::function<void()>([=] { SaveSetting(app, QString(), k, k); });
        QTest::newRow("saving without a key")
            << std::function<void()>([=] { SaveSetting(app, s, QString(), k); });
        QTest::newRow("deleting a missing value")
            << std::function<void()>([=] { DeleteSetting(app, s, k); });
        QTest::newRow("deleting a missing section")
            << std::function<void()>([=] { DeleteSetting(app, s); });
        QTest::newRow("saving into a store that cannot be written")
            << std::function<void()>([=, this] {
                   TestHive::write(m_hive->root() + QStringLiteral("/config/varnoke"), "x");
                   SaveSetting(app, s, k, k);
               });
    }
    void misuseRaisesError5()
    {
        QFETCH(std::function<void()>, call);
        try {
            call();
            QFAIL("no error raised");
        } catch (const VbError &error) {
            QCOMPARE(error.Number(), 5);
        }
    }

private:
    std::unique_ptr<TestHive> m_hive;
};

QTEST_GUILESS_MAIN(TestVbSettings)
#include "tst_vbsettings.moc"
