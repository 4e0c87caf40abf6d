#include "platform/registry.h"
#include "support/testhive.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QTest>

#include <memory>

#include <sys/stat.h>
#include <unistd.h>

using namespace platform;

namespace {

const QString raceKey = QStringLiteral("Software\\Race");

// What a child process does: many values of its own into one key, each change a separate write.
int writeValues(const QString &prefix, int count)
{
    for (int i = 0; i < count; ++i) {
        HKEY key = 0;
        if (RegCreateKeyExA(HKEY_CURRENT_USER, raceKey, 0, KEY_ALL_ACCESS, &key) != ERROR_SUCCESS)
            return 1;
        const QString name = prefix + QString::number(i);
        const LSTATUS status = RegSetValueExA(key, name, REG_SZ, name + QStringLiteral("-value"));
        RegCloseKey(key);
        if (status != ERROR_SUCCESS)
            return 2;
    }
    return 0;
}

HKEY createKey(const QString &path)
{
    HKEY key = 0;
    const LSTATUS status = RegCreateKeyExA(HKEY_CURRENT_USER, path, 0, KEY_ALL_ACCESS, &key);
    if (status != ERROR_SUCCESS)
        qWarning("RegCreateKeyExA(%s) failed: %d", qUtf8Printable(path), status);
    return key;
}

// The value as the store reports it, or the error as text.
struct Read
{
    LSTATUS status = ERROR_SUCCESS;
    quint32 type = REG_NONE;
    QString data;
    quint32 size = 0;
};

Read queryValue(HKEY root, const QString &path, const QString &name)
{
    Read read;
    HKEY key = 0;
    read.status = RegOpenKeyExA(root, path, 0, KEY_READ, &key);
    if (read.status != ERROR_SUCCESS)
        return read;
    read.status = RegQueryValueExA(key, name, &read.type, &read.data, &read.size);
    RegCloseKey(key);
    return read;
}

bool keyExists(const QString &path)
{
    HKEY key = 0;
    if (RegOpenKeyExA(HKEY_CURRENT_USER, path, 0, KEY_READ, &key) != ERROR_SUCCESS)
        return false;
    RegCloseKey(key);
    return true;
}

const QByteArray header = "Windows Registry Editor Version 5.00\n\n";

} // namespace

class TestRegistry : public QObject
{
    Q_OBJECT

private slots:
    void init()
    {
        m_hive = std::make_unique<TestHive>();
        QVERIFY(m_hive->isValid());
        QCOMPARE(userHivePath(), m_hive->userHive());
    }
    void cleanup()
    {
        QCOMPARE(openKeyCount(), 0);
        m_hive.reset();
    }

    void valueRoundTrip_data()
    {
        QTest::addColumn<quint32>("type");
        QTest::addColumn<QByteArray>("data");
        QTest::addColumn<QString>("expected");
        QTest::addColumn<quint32>("expectedSize");

        QTest::newRow("a text of n characters has size n + 1")
            << REG_SZ << QByteArray("Holiday") << QStringLiteral("Holiday") << 8u;
        QTest::newRow("an empty text has size 0") << REG_SZ << QByteArray() << QString() << 0u;
        QTest::newRow("non-ASCII text counts characters") << REG_SZ
                                                          << QByteArray("Stra\xc3\x9f"
                                                                        "e \xe2\x82\xac")
                                                          << QStringLiteral("Straße €") << 9u;
        QTest::newRow("quotes and backslashes survive")
            << REG_SZ << QByteArray("C:\\a \"b\"\\") << QStringLiteral("C:\\a \"b\"\\") << 10u;
        QTest::newRow("a line break survives")
            << REG_SZ << QByteArray("one\r\ntwo\n") << QStringLiteral("one\r\ntwo\n") << 10u;
        QTest::newRow("a dword is four bytes") << REG_DWORD << QByteArray("\x2a\x00\x00\x80", 4)
                                               << QString::fromLatin1("\x2a\x00\x00\x80", 4) << 4u;
        QTest::newRow("binary data keeps every byte")
            << REG_BINARY << QByteArray("\x00\xff\x10", 3) << QString::fromLatin1("\x00\xff\x10", 3)
            << 3u;
        QTest::newRow("an empty binary has size 0")
            << REG_BINARY << QByteArray() << QString() << 0u;
    }
    void valueRoundTrip()
    {
        QFETCH(quint32, type);
        QFETCH(QByteArray, data);
        QFETCH(QString, expected);
        QFETCH(quint32, expectedSize);

        HKEY key = createKey(QStringLiteral("Software\\Test"));
        QCOMPARE(RegSetValueExA(key, QStringLiteral("Value"), type, data), ERROR_SUCCESS);
        QCOMPARE(RegCloseKey(key), ERROR_SUCCESS);

        // Every read goes back to the file, so this also proves the file says it all.
        const Read read = queryValue(HKEY_CURRENT_USER, QStringLiteral("Software\\Test"),
                                     QStringLiteral("Value"));
        QCOMPARE(read.status, ERROR_SUCCESS);
        QCOMPARE(read.type, type);
        QCOMPARE(read.data, expected);
        QCOMPARE(read.size, expectedSize);
    }

    void fileIsTheExportFormat()
    {
        HKEY key = createKey(QStringLiteral("Software\\Varnoke Project\\Varnoke\\Settings"));
        QCOMPARE(RegSetValueExA(key, QStringLiteral("CurrentDir"), REG_SZ,
                                QStringLiteral("C:\\Photos \"new\"")),
                 ERROR_SUCCESS);
        QCOMPARE(RegSetValueExA(key, QString(), REG_SZ, QStringLiteral("unnamed")), ERROR_SUCCESS);
        QCOMPARE(RegSetValueExA(key, QStringLiteral("Count"), REG_DWORD,
                                QByteArray("\x0f\x00\x00\x00", 4)),
                 ERROR_SUCCESS);
        QCOMPARE(RegSetValueExA(key, QStringLiteral("Two lines"), REG_SZ, QStringLiteral("a\nb")),
                 ERROR_SUCCESS);
        RegCloseKey(key);
        RegCloseKey(createKey(QStringLiteral("Software\\Varnoke Project\\Varnoke\\Empty")));

        QCOMPARE(TestHive::read(m_hive->userHive()),
                 header
                     + "[HKEY_CURRENT_USER\\Software]\n\n"
                       "[HKEY_CURRENT_USER\\Software\\Varnoke Project]\n\n"
                       "[HKEY_CURRENT_USER\\Software\\Varnoke Project\\Varnoke]\n\n"
                       "[HKEY_CURRENT_USER\\Software\\Varnoke Project\\Varnoke\\Empty]\n\n"
                       "[HKEY_CURRENT_USER\\Software\\Varnoke Project\\Varnoke\\Settings]\n"
                       "\"CurrentDir\"=\"C:\\\\Photos \\\"new\\\"\"\n"
                       "@=\"unnamed\"\n"
                       "\"Count\"=dword:0000000f\n"
                       "\"Two lines\"=hex(1):61,00,0a,00,62,00,00,00\n"
                       "\n");

        struct stat st = {};
        QCOMPARE(::stat(QFile::encodeName(m_hive->userHive()).constData(), &st), 0);
        QCOMPARE(st.st_mode & 07777, mode_t(0600));
        // Nothing of the atomic replacement is left behind but the lock file.
        QCOMPARE(QDir(m_hive->userFolder()).entryList(QDir::Files | QDir::Hidden),
                 QStringList({QStringLiteral("user.reg"), QStringLiteral("user.reg.lock")}));
    }

    void handWrittenHiveIsRead()
    {
        QVERIFY(TestHive::write(m_hive->userHive(),
                                "\xef\xbb\xbfWindows Registry Editor Version 5.00\r\n"
                                "\r\n"
                                "; written by hand\r\n"
                                "[HKEY_CURRENT_USER\\Software\\Hand]  \r\n"
                                "  \"Path\" = \"/home/me/a \\\"b\\\"\"\r\n"
                                "@=\"default\"\r\n"
                                "\"Windows\"=\"C:\\Windows\"\r\n"
                                "\"Blob\"=hex:01,02,\\\r\n"
                                "  03,04\r\n"
                                "\"Text\"=hex(1):68,00,69,00,00,00\r\n"
                                "\"Path\"=\"later line wins\"\r\n"));

        const QString key = QStringLiteral("Software\\Hand");
        QCOMPARE(queryValue(HKEY_CURRENT_USER, key, QStringLiteral("path")).data,
                 QStringLiteral("later line wins"));
        QCOMPARE(queryValue(HKEY_CURRENT_USER, key, QString()).data, QStringLiteral("default"));
        // A backslash that escapes nothing stands for itself.
        QCOMPARE(queryValue(HKEY_CURRENT_USER, key, QStringLiteral("Windows")).data,
                 QStringLiteral("C:\\Windows"));
        const Read blob = queryValue(HKEY_CURRENT_USER, key, QStringLiteral("Blob"));
        QCOMPARE(blob.type, REG_BINARY);
        QCOMPARE(blob.data, QString::fromLatin1("\x01\x02\x03\x04"));
        const Read text = queryValue(HKEY_CURRENT_USER, key, QStringLiteral("Text"));
        QCOMPARE(text.type, REG_SZ);
        QCOMPARE(text.data, QStringLiteral("hi"));
        QCOMPARE(text.size, 3u);
        QVERIFY(!QFileInfo::exists(m_hive->userHive() + QStringLiteral(".damaged")));
    }

    void namesAreCaseInsensitiveAndKeepTheirSpelling()
    {
        HKEY key = createKey(QStringLiteral("Software\\Varnoke Project"));
        QCOMPARE(RegSetValueExA(key, QStringLiteral("LastStub"), REG_SZ, QStringLiteral("a")),
                 ERROR_SUCCESS);
        QCOMPARE(RegSetValueExA(key, QStringLiteral("LASTSTUB"), REG_SZ, QStringLiteral("b")),
                 ERROR_SUCCESS);
        // Folding is one unit to one unit: ß is not SS, so these are two values.
        QCOMPARE(RegSetValueExA(key, QStringLiteral("Straße"), REG_SZ, QStringLiteral("1")),
                 ERROR_SUCCESS);
        QCOMPARE(RegSetValueExA(key, QStringLiteral("STRASSE"), REG_SZ, QStringLiteral("2")),
                 ERROR_SUCCESS);
        RegCloseKey(key);

        const Read read = queryValue(HKEY_CURRENT_USER, QStringLiteral("SOFTWARE\\varnoke PROJECT"),
                                     QStringLiteral("laststub"));
        QCOMPARE(read.status, ERROR_SUCCESS);
        QCOMPARE(read.data, QStringLiteral("b"));
        QCOMPARE(queryValue(HKEY_CURRENT_USER, QStringLiteral("Software\\Varnoke Project"),
                            QStringLiteral("straße"))
                     .data,
                 QStringLiteral("1"));

        // Creating the key in another case opens the one there is.
        quint32 disposition = 0;
        HKEY again = 0;
        QCOMPARE(RegCreateKeyExA(HKEY_CURRENT_USER, QStringLiteral("software\\VARNOKE project"), 0,
                                 KEY_ALL_ACCESS, &again, &disposition),
                 ERROR_SUCCESS);
        QCOMPARE(disposition, REG_OPENED_EXISTING_KEY);
        QString name;
        quint32 type = 0;
        QCOMPARE(RegEnumValueA(again, 0, &name, &type, nullptr, nullptr), ERROR_SUCCESS);
        QCOMPARE(name, QStringLiteral("LastStub"));
        QCOMPARE(RegEnumValueA(again, 3, &name, nullptr, nullptr, nullptr), ERROR_NO_MORE_ITEMS);
        RegCloseKey(again);

        HKEY software = 0;
        QCOMPARE(
            RegOpenKeyExA(HKEY_CURRENT_USER, QStringLiteral("SOFTWARE"), 0, KEY_READ, &software),
            ERROR_SUCCESS);
        QCOMPARE(RegEnumKeyExA(software, 0, &name), ERROR_SUCCESS);
        QCOMPARE(name, QStringLiteral("Varnoke Project"));
        RegCloseKey(software);
        QVERIFY(TestHive::read(m_hive->userHive())
                    .contains("[HKEY_CURRENT_USER\\Software\\Varnoke Project]"));
    }

    void keyPaths_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<LSTATUS>("status");
        QTest::addColumn<QString>("opens");

        QTest::newRow("doubled separators are one")
            << QStringLiteral("Software\\\\A\\") << ERROR_SUCCESS << QStringLiteral("Software\\A");
        QTest::newRow("a leading separator is refused")
            << QStringLiteral("\\Software\\A") << ERROR_BAD_PATHNAME << QString();
        QTest::newRow("a line break in a name is refused")
            << QStringLiteral("Software\\A\nB") << ERROR_INVALID_PARAMETER << QString();
    }
    void keyPaths()
    {
        QFETCH(QString, path);
        QFETCH(LSTATUS, status);
        QFETCH(QString, opens);

        HKEY key = 0;
        QCOMPARE(RegCreateKeyExA(HKEY_CURRENT_USER, path, 0, KEY_ALL_ACCESS, &key), status);
        if (status == ERROR_SUCCESS) {
            RegCloseKey(key);
            QVERIFY(keyExists(opens));
        } else {
            QCOMPARE(key, HKEY(0));
            QVERIFY(!QFileInfo::exists(m_hive->userHive()));
        }
    }

    void deletingKeysAndValues()
    {
        RegCloseKey(createKey(QStringLiteral("Software\\App\\Section\\Inner")));

        HKEY app = 0;
        QCOMPARE(RegOpenKeyExA(HKEY_CURRENT_USER, QStringLiteral("Software\\App"), 0,
                               KEY_ALL_ACCESS, &app),
                 ERROR_SUCCESS);
        QCOMPARE(RegDeleteKeyA(app, QStringLiteral("Section")), ERROR_ACCESS_DENIED);
        QVERIFY(keyExists(QStringLiteral("Software\\App\\Section\\Inner")));
        QCOMPARE(RegDeleteKeyA(app, QStringLiteral("section\\INNER")), ERROR_SUCCESS);
        QCOMPARE(RegDeleteKeyA(app, QStringLiteral("Section\\Inner")), ERROR_FILE_NOT_FOUND);
        QCOMPARE(RegDeleteKeyA(app, QStringLiteral("Section")), ERROR_SUCCESS);
        QVERIFY(!keyExists(QStringLiteral("Software\\App\\Section")));

        QCOMPARE(RegSetValueExA(app, QStringLiteral("x"), REG_SZ, QStringLiteral("1")),
                 ERROR_SUCCESS);
        QCOMPARE(RegDeleteValueA(app, QStringLiteral("X")), ERROR_SUCCESS);
        QCOMPARE(RegDeleteValueA(app, QStringLiteral("x")), ERROR_FILE_NOT_FOUND);

        // An empty name deletes the handle's own key; afterwards the handle knows it is gone.
        QCOMPARE(RegDeleteKeyA(app, QString()), ERROR_SUCCESS);
        QVERIFY(!keyExists(QStringLiteral("Software\\App")));
        QCOMPARE(RegQueryValueExA(app, QStringLiteral("x"), nullptr, nullptr, nullptr),
                 ERROR_KEY_DELETED);
        QCOMPARE(RegSetValueExA(app, QStringLiteral("x"), REG_SZ, QStringLiteral("1")),
                 ERROR_KEY_DELETED);
        QCOMPARE(RegCloseKey(app), ERROR_SUCCESS);
        QCOMPARE(RegCloseKey(app), ERROR_INVALID_HANDLE);

        QCOMPARE(RegDeleteKeyA(HKEY_CURRENT_USER, QString()), ERROR_ACCESS_DENIED);
        QCOMPARE(RegDeleteKeyA(HKEY_CURRENT_USER, QStringLiteral("Software")), ERROR_SUCCESS);
    }

    void missingThingsAndAccessRights()
    {
        HKEY key = 0;
        QCOMPARE(RegOpenKeyExA(HKEY_CURRENT_USER, QStringLiteral("Software\\None"), 0,
                               KEY_ALL_ACCESS, &key),
                 ERROR_FILE_NOT_FOUND);
        QCOMPARE(key, HKEY(0));
        QVERIFY(!QFileInfo::exists(m_hive->userFolder())); // reading creates nothing

        RegCloseKey(createKey(QStringLiteral("Software\\Some")));
        QCOMPARE(
            queryValue(HKEY_CURRENT_USER, QStringLiteral("Software\\Some"), QStringLiteral("none"))
                .status,
            ERROR_FILE_NOT_FOUND);
        QCOMPARE(
            RegOpenKeyExA(HKEY_CURRENT_USER, QStringLiteral("Software\\Some"), 0, KEY_READ, &key),
            ERROR_SUCCESS);
        QCOMPARE(RegSetValueExA(key, QStringLiteral("v"), REG_SZ, QStringLiteral("x")),
                 ERROR_ACCESS_DENIED);
        RegCloseKey(key);
        QCOMPARE(RegQueryValueExA(12345, QString(), nullptr, nullptr, nullptr),
                 ERROR_INVALID_HANDLE);
    }

    void machineHiveIsReadOnly()
    {
        const QByteArray machine = header
            + "[HKEY_LOCAL_MACHINE\\SOFTWARE\\Microsoft\\Shared Tools\\MSINFO]\n"
              "\"PATH\"=\"/usr/bin/sysinfo\"\n\n";
        QVERIFY(TestHive::write(m_hive->machineHive(), machine));
        // The first folder of the list that holds a machine hive is the one.
        qputenv("XDG_CONFIG_DIRS",
                QFile::encodeName(m_hive->root() + QStringLiteral("/none:relative/dir:")
                                  + m_hive->root() + QStringLiteral("/xdg")));
        QCOMPARE(machineHivePath(), m_hive->machineHive());

        const QString path = QStringLiteral("SOFTWARE\\Microsoft\\Shared Tools\\MSINFO");
        const Read read = queryValue(HKEY_LOCAL_MACHINE, path, QStringLiteral("PATH"));
        QCOMPARE(read.status, ERROR_SUCCESS);
        QCOMPARE(read.data, QStringLiteral("/usr/bin/sysinfo"));
        QCOMPARE(read.size, 17u);
        QCOMPARE(queryValue(HKEY_CURRENT_USER, path, QStringLiteral("PATH")).status,
                 ERROR_FILE_NOT_FOUND);

        HKEY key = 0;
        QCOMPARE(RegOpenKeyExA(HKEY_LOCAL_MACHINE, path, 0, 0x2003F, &key), ERROR_SUCCESS);
        QCOMPARE(RegSetValueExA(key, QStringLiteral("PATH"), REG_SZ, QStringLiteral("x")),
                 ERROR_ACCESS_DENIED);
        QCOMPARE(RegDeleteValueA(key, QStringLiteral("PATH")), ERROR_ACCESS_DENIED);
        RegCloseKey(key);
        HKEY created = 0;
        QCOMPARE(RegCreateKeyExA(HKEY_LOCAL_MACHINE, QStringLiteral("SOFTWARE\\New"), 0,
                                 KEY_ALL_ACCESS, &created),
                 ERROR_ACCESS_DENIED);
        QCOMPARE(RegDeleteKeyA(HKEY_LOCAL_MACHINE, path), ERROR_ACCESS_DENIED);
        QCOMPARE(TestHive::read(m_hive->machineHive()), machine);
    }

    void damagedHiveIsSetAside_data()
    {
        QTest::addColumn<QByteArray>("content");

        const QByteArray good = header
            + "[HKEY_CURRENT_USER\\Software\\Varnoke Project\\Varnoke\\Settings]\n"
              "\"CurrentDir\"=\"/home/me\"\n"
              "\"Count\"=dword:0000000f\n";
        QTest::newRow("cut in the middle of a text") << good.left(good.indexOf("/home") + 3);
        QTest::newRow("cut in the middle of a key line") << good.left(header.size() + 30);
        QTest::newRow("cut in the middle of a dword") << good.left(good.size() - 4);
        QTest::newRow("garbage") << QByteArray("\x89PNG\r\n\x1a\n\x00\x00\x00\rIHDR", 16);
        QTest::newRow("not UTF-8")
            << header + "[HKEY_CURRENT_USER\\Software]\n\"a\"=\"\xe9t\xe9\"\n";
        QTest::newRow("no first line") << good.mid(header.size());
        QTest::newRow("a value before any key") << header + "\"a\"=\"b\"\n";
        QTest::newRow("another root") << header + "[HKEY_LOCAL_MACHINE\\Software]\n";
        QTest::newRow("a deletion line") << header + "[-HKEY_CURRENT_USER\\Software]\n";
    }
    void damagedHiveIsSetAside()
    {
        QFETCH(QByteArray, content);
        QVERIFY(TestHive::write(m_hive->userHive(), content));
        QTest::ignoreMessage(QtWarningMsg,
                             QRegularExpression(QStringLiteral(
                                 "could not be read; it was kept as .*/user.reg.damaged")));
        QTest::ignoreMessage(QtWarningMsg,
                             QRegularExpression(QStringLiteral(
                                 "could not be read; it was kept as .*/user.reg.1.damaged")));

        // The first read finds it damaged, keeps it aside and answers from an empty store.
        QCOMPARE(queryValue(HKEY_CURRENT_USER,
                            QStringLiteral("Software\\Varnoke Project\\Varnoke\\Settings"),
                            QStringLiteral("CurrentDir"))
                     .status,
                 ERROR_FILE_NOT_FOUND);
        const QString aside = m_hive->userHive() + QStringLiteral(".damaged");
        QCOMPARE(TestHive::read(aside), content);
        QVERIFY(!QFileInfo::exists(m_hive->userHive()));

        HKEY key = createKey(QStringLiteral("Software\\Fresh"));
        QCOMPARE(RegSetValueExA(key, QStringLiteral("v"), REG_SZ, QStringLiteral("1")),
                 ERROR_SUCCESS);
        RegCloseKey(key);
        QCOMPARE(
            queryValue(HKEY_CURRENT_USER, QStringLiteral("Software\\Fresh"), QStringLiteral("v"))
                .data,
            QStringLiteral("1"));

        // A second damaged file never replaces the first one kept.
        QVERIFY(TestHive::write(m_hive->userHive(), content));
        QVERIFY(!keyExists(QStringLiteral("Software\\Fresh")));
        QCOMPARE(TestHive::read(aside), content);
        QCOMPARE(TestHive::read(m_hive->userHive() + QStringLiteral(".1.damaged")), content);
    }

    void damagedHiveThatCannotBeSetAsideIsLeftAlone()
    {
        if (geteuid() == 0)
            QSKIP("root may write into a read-only folder");
        const QByteArray content = "garbage";
        QVERIFY(TestHive::write(m_hive->userHive(), content));
        QVERIFY(QFile::setPermissions(m_hive->userFolder(), QFile::ReadOwner | QFile::ExeOwner));
        HKEY key = 0;
        QCOMPARE(
            RegCreateKeyExA(HKEY_CURRENT_USER, QStringLiteral("Software"), 0, KEY_ALL_ACCESS, &key),
            ERROR_CANTWRITE);
        QVERIFY(!keyExists(QStringLiteral("Software")));
        QVERIFY(QFile::setPermissions(m_hive->userFolder(),
                                      QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
        QCOMPARE(TestHive::read(m_hive->userHive()), content);
    }

    void aBatchWritesOnceWhenItEnds()
    {
        HKEY key = createKey(QStringLiteral("Software\\Test"));
        QCOMPARE(RegSetValueExA(key, QStringLiteral("Before"), REG_SZ, QStringLiteral("1")),
                 ERROR_SUCCESS);
        QFile file(m_hive->userHive());
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QByteArray before = file.readAll();
        file.close();
        {
            RegistryBatch outer;
            {
                RegistryBatch inner;
                QCOMPARE(RegSetValueExA(key, QStringLiteral("A"), REG_SZ, QStringLiteral("a")),
                         ERROR_SUCCESS);
            }
            QCOMPARE(RegSetValueExA(key, QStringLiteral("B"), REG_SZ, QStringLiteral("b")),
                     ERROR_SUCCESS);
            QCOMPARE(RegDeleteValueA(key, QStringLiteral("Before")), ERROR_SUCCESS);
            // Reads see the changes; the file is not touched until the outer batch ends.
            QCOMPARE(queryValue(HKEY_CURRENT_USER, QStringLiteral("Software\\Test"),
                                QStringLiteral("A"))
                         .data,
                     QStringLiteral("a"));
            QVERIFY(file.open(QIODevice::ReadOnly));
            QCOMPARE(file.readAll(), before);
            file.close();
        }
        QCOMPARE(RegCloseKey(key), ERROR_SUCCESS);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QByteArray after = file.readAll();
        QVERIFY(after.contains("\"A\"=\"a\""));
        QVERIFY(after.contains("\"B\"=\"b\""));
        QVERIFY(!after.contains("Before"));
    }

    void twoProcessesWritingAtOnceLoseNothing()
    {
        const int count = 150;
        QProcess first;
        QProcess second;
        const QString program = QCoreApplication::applicationFilePath();
        first.start(
            program,
            {QStringLiteral("--write-values"), QStringLiteral("first"), QString::number(count)});
        second.start(
            program,
            {QStringLiteral("--write-values"), QStringLiteral("second"), QString::number(count)});
        // And this process writes too, meanwhile.
        QCOMPARE(writeValues(QStringLiteral("parent"), count), 0);
        QVERIFY(first.waitForFinished(120000));
        QVERIFY(second.waitForFinished(120000));
        QCOMPARE(first.exitCode(), 0);
        QCOMPARE(second.exitCode(), 0);

        for (const QString &prefix :
             {QStringLiteral("first"), QStringLiteral("second"), QStringLiteral("parent")}) {
            for (int i = 0; i < count; ++i) {
                const QString name = prefix + QString::number(i);
                QCOMPARE(queryValue(HKEY_CURRENT_USER, raceKey, name).data,
                         name + QStringLiteral("-value"));
            }
        }
        HKEY key = 0;
        QCOMPARE(RegOpenKeyExA(HKEY_CURRENT_USER, raceKey, 0, KEY_READ, &key), ERROR_SUCCESS);
        QCOMPARE(RegEnumValueA(key, 3 * count - 1, nullptr, nullptr, nullptr, nullptr),
                 ERROR_SUCCESS);
        QCOMPARE(RegEnumValueA(key, 3 * count, nullptr, nullptr, nullptr, nullptr),
                 ERROR_NO_MORE_ITEMS);
        RegCloseKey(key);
        QVERIFY(!QFileInfo::exists(m_hive->userHive() + QStringLiteral(".damaged")));
    }

private:
    std::unique_ptr<TestHive> m_hive;
};

int main(int argc, char *argv[])
{
    if (argc == 4 && qstrcmp(argv[1], "--write-values") == 0)
        return writeValues(QString::fromLocal8Bit(argv[2]), QByteArray(argv[3]).toInt());
    QCoreApplication app(argc, argv);
    TestRegistry test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_registry.moc"
