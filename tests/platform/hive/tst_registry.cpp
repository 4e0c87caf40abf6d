#include "platform/hive/registry.h"
#include "support/asnobody.h"
#include "support/testhive.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QTest>

#include <memory>

#include <fcntl.h>
#include <grp.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <sys/wait.h>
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

// A key line `depth` levels below the user root, one short name a level.
QByteArray keyLineAtDepth(int depth)
{
    return "[HKEY_CURRENT_USER" + QByteArray("\\k").repeated(depth) + "]\n";
}

QString keyPathAtDepth(int depth)
{
    QStringList names;
    for (int i = 0; i < depth; ++i)
        names.append(QStringLiteral("k"));
    return names.join(u'\\');
}

// The text in UTF-16LE behind a byte-order mark, as the registry's own tools save it.
QByteArray utf16Le(const QString &text)
{
    QByteArray bytes("\xff\xfe");
    for (QChar c : text) {
        bytes.append(char(c.unicode() & 0xFF));
        bytes.append(char(c.unicode() >> 8));
    }
    return bytes;
}

// A process id that belonged to a process which has ended.
pid_t endedProcessId()
{
    const pid_t child = ::fork();
    if (child == 0)
        ::_exit(0);
    int status = 0;
    ::waitpid(child, &status, 0);
    return child;
}

// Counts the opens of one file of a folder by anyone, through any interface: the kernel reports
// each open of a name in the watched folder, and the folder keeps being watched when the file is
// replaced by a rename.
class OpenCounter
{
public:
    OpenCounter(const QString &folder, const QString &name)
        : m_fd(::inotify_init1(IN_NONBLOCK | IN_CLOEXEC))
        , m_name(QFile::encodeName(name))
    {
        if (m_fd >= 0
            && ::inotify_add_watch(m_fd, QFile::encodeName(folder).constData(), IN_OPEN) < 0) {
            ::close(m_fd);
            m_fd = -1;
        }
    }
    ~OpenCounter()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    OpenCounter(const OpenCounter &) = delete;
    OpenCounter &operator=(const OpenCounter &) = delete;

    bool isValid() const { return m_fd >= 0; }

    // The opens since the last call (or since the counter was made); -1 when it cannot tell.
    int opens()
    {
        int count = 0;
        alignas(inotify_event) char buffer[4096];
        for (;;) {
            const ssize_t got = ::read(m_fd, buffer, sizeof buffer);
            if (got < 0)
                return errno == EAGAIN ? count : -1;
            for (ssize_t at = 0; at < got;) {
                const auto *event = reinterpret_cast<const inotify_event *>(buffer + at);
                if (event->mask & IN_Q_OVERFLOW)
                    return -1;
                if (event->len > 0 && m_name == event->name)
                    ++count;
                at += ssize_t(sizeof(inotify_event) + event->len);
            }
        }
    }

private:
    int m_fd;
    QByteArray m_name;
};

// Runs the test program's own "--write-values" mode: another copy of the program writing to the
// hive at path.
int writeInAnotherProcess(const QString &prefix, int count, const QString &path)
{
    QProcess other;
    other.start(QCoreApplication::applicationFilePath(),
                {QStringLiteral("--write-values"), prefix, QString::number(count), path});
    if (!other.waitForFinished(60000) || other.exitStatus() != QProcess::NormalExit)
        return -1;
    return other.exitCode();
}

// Rewrites the file where it is, keeping its size, and gives it the modification time
// `modified`: what an editor that writes in place leaves.
bool rewriteInPlace(const QString &path, const QByteArray &content, const timespec &modified)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadWrite) || file.size() != content.size()
        || file.write(content) != content.size())
        return false;
    file.close();
    const timespec times[2] = {{0, UTIME_OMIT}, modified};
    return ::utimensat(AT_FDCWD, QFile::encodeName(path).constData(), times, 0) == 0;
}

// Puts a new file with the content in place of the file at path by a rename, with the old file's
// size and modification time.
bool replaceByRename(const QString &path, const QByteArray &content, const timespec &modified)
{
    const QString other = path + QStringLiteral(".new");
    if (!TestHive::write(other, content))
        return false;
    const timespec times[2] = {{0, UTIME_OMIT}, modified};
    return ::utimensat(AT_FDCWD, QFile::encodeName(other).constData(), times, 0) == 0
        && ::rename(QFile::encodeName(other).constData(), QFile::encodeName(path).constData()) == 0;
}

enum class FileChange {
    OtherProcess,
    InPlace,
    InPlaceTwiceAtOnce,
    ByRename,
    Damaged,
    Removed,
    Unreadable
};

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
        // The next test gets a fresh hive even when this one failed.
        m_hive.reset();
        QCOMPARE(openKeyCount(), 0);
    }

    void locationFromTheEnvironment_data()
    {
        QTest::addColumn<QString>("configHome");
        QTest::addColumn<QString>("configDirs");
        QTest::addColumn<QString>("home");
        QTest::addColumn<QString>("userHive");
        QTest::addColumn<QStringList>("machineFolders");

        const QStringList etc{QStringLiteral("/etc/xdg")};
        QTest::newRow("XDG_CONFIG_HOME holds the user hive")
            << QStringLiteral("/c") << QString() << QStringLiteral("/h")
            << QStringLiteral("/c/varnoke/user.reg") << etc;
        QTest::newRow("without it, .config in the home folder")
            << QString() << QString() << QStringLiteral("/h")
            << QStringLiteral("/h/.config/varnoke/user.reg") << etc;
        QTest::newRow("a relative XDG_CONFIG_HOME is ignored")
            << QStringLiteral("c") << QString() << QStringLiteral("/h")
            << QStringLiteral("/h/.config/varnoke/user.reg") << etc;
        QTest::newRow("without a home folder there is no user hive")
            << QString() << QString() << QString() << QString() << etc;
        QTest::newRow("the absolute entries of XDG_CONFIG_DIRS, in order")
            << QStringLiteral("/c") << QStringLiteral("/b:relative::/a/") << QString()
            << QStringLiteral("/c/varnoke/user.reg")
            << QStringList{QStringLiteral("/b"), QStringLiteral("/a/")};
    }
    void locationFromTheEnvironment()
    {
        QFETCH(QString, configHome);
        QFETCH(QString, configDirs);
        QFETCH(QString, home);
        QFETCH(QString, userHive);
        QFETCH(QStringList, machineFolders);

        const HiveLocation location = HiveLocation::fromVariables(configHome, configDirs, home);
        QCOMPARE(location.userHive, userHive);
        QCOMPARE(location.machineFolders, machineFolders);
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

    // Every form the format reads is a row of its own tests; through the store, the next change
    // writes the file as this program always does.
    void olderEncodingsAreRead_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<QString>("expected");

        // Not UTF-8: the Western code page, where 0x80 is the euro sign.
        QTest::newRow("REGEDIT4 in an 8-bit code page")
            << QByteArray("REGEDIT4\n\n[HKEY_CURRENT_USER\\Software\\Hand]\n"
                          "\"Path\"=\"/home/me/Caf\xe9 \x80 \x93q\x94\"\n")
            << QStringLiteral("/home/me/Caf\u00e9 \u20ac \u201cq\u201d");
    }
    void olderEncodingsAreRead()
    {
        QFETCH(QByteArray, content);
        QFETCH(QString, expected);
        QVERIFY(TestHive::write(m_hive->userHive(), content));

        const QString key = QStringLiteral("Software\\Hand");
        QCOMPARE(queryValue(HKEY_CURRENT_USER, key, QStringLiteral("Path")).data, expected);
        QVERIFY(!QFileInfo::exists(m_hive->userHive() + QStringLiteral(".damaged")));

        // The next change writes the file as this program always does, keeping the value.
        HKEY hand = createKey(key);
        QCOMPARE(RegSetValueExA(hand, QStringLiteral("More"), REG_SZ, QStringLiteral("1")),
                 ERROR_SUCCESS);
        RegCloseKey(hand);
        QVERIFY(TestHive::read(m_hive->userHive()).startsWith(header));
        QCOMPARE(queryValue(HKEY_CURRENT_USER, key, QStringLiteral("Path")).data, expected);
    }

    void leftoverTemporaryFilesGoAtTheFirstOpen_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("removed");

        const QString ended = QString::number(endedProcessId());
        const QString running = QString::number(::getppid());
        QTest::newRow("one of a process that has ended goes")
            << QStringLiteral("user.reg.tmp.%1.Ab12Cd").arg(ended) << true;
        QTest::newRow("one of a running process stays")
            << QStringLiteral("user.reg.tmp.%1.Ab12Cd").arg(running) << false;
        QTest::newRow("one named without its owner goes")
            << QStringLiteral("user.reg.tmp.x9Q2zA") << true;
        QTest::newRow("a longer name stays")
            << QStringLiteral("user.reg.tmp.%1.Ab12Cd.bak").arg(ended) << false;
        QTest::newRow("a name without a number stays")
            << QStringLiteral("user.reg.tmp.me.Ab12Cd") << false;
        QTest::newRow("another file's stays")
            << QStringLiteral("other.reg.tmp.%1.Ab12Cd").arg(ended) << false;
    }
    void leftoverTemporaryFilesGoAtTheFirstOpen()
    {
        QFETCH(QString, name);
        QFETCH(bool, removed);
        QVERIFY(TestHive::write(m_hive->userHive(),
                                header + "[HKEY_CURRENT_USER\\Software]\n\"v\"=\"1\"\n"));
        const QString leftover = m_hive->userFolder() + u'/' + name;
        QVERIFY(TestHive::write(leftover, "half a hive"));

        QCOMPARE(
            queryValue(HKEY_CURRENT_USER, QStringLiteral("Software"), QStringLiteral("v")).data,
            QStringLiteral("1"));
        QCOMPARE(QFileInfo::exists(leftover), !removed);
        QCOMPARE(TestHive::read(m_hive->userHive()),
                 header + "[HKEY_CURRENT_USER\\Software]\n\"v\"=\"1\"\n");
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

    // Past a handful of names a key looks them up through an index, which changes to the tree
    // held by a batch must keep right.
    void largeKeysKeepOrderThroughDeletions()
    {
        const int count = 40;
        QStringList expectedValues;
        QStringList expectedKeys;
        for (int i = 0; i < count; ++i) {
            const int n = count - i;
            if (n == 1 || n == 20 || n == 40)
                continue;
            expectedValues.append(
                QStringLiteral("Value%1=%2")
                    .arg(n)
                    .arg(n == 2 ? QStringLiteral("changed") : QString::number(i)));
            expectedKeys.append(QStringLiteral("Key%1").arg(n));
        }
        expectedKeys << QStringLiteral("Key41") << QStringLiteral("Key42");
        std::sort(expectedKeys.begin(), expectedKeys.end()); // no letters that fold here
        const auto check = [&] {
            HKEY key = 0;
            QCOMPARE(RegOpenKeyExA(HKEY_CURRENT_USER, QStringLiteral("software\\LARGE"), 0,
                                   KEY_READ, &key),
                     ERROR_SUCCESS);
            QStringList values;
            QString name;
            QString data;
            for (quint32 i = 0;
                 RegEnumValueA(key, i, &name, nullptr, &data, nullptr) == ERROR_SUCCESS; ++i)
                values.append(name + u'=' + data);
            // Each subkey holds its own name, so a lookup that found another key shows.
            QStringList keys;
            for (quint32 i = 0; RegEnumKeyExA(key, i, &name) == ERROR_SUCCESS; ++i)
                keys.append(name + u'=' + queryValue(key, name, QStringLiteral("Name")).data);
            RegCloseKey(key);
            QCOMPARE(values, expectedValues);
            QStringList named;
            for (const QString &k : expectedKeys)
                named.append(k + u'=' + k);
            QCOMPARE(keys, named);
        };

        HKEY key = createKey(QStringLiteral("Software\\Large"));
        {
            RegistryBatch batch;
            for (int i = 0; i < count; ++i) {
                QCOMPARE(RegSetValueExA(key, QStringLiteral("Value%1").arg(count - i), REG_SZ,
                                        QString::number(i)),
                         ERROR_SUCCESS);
                RegCloseKey(createKey(QStringLiteral("Software\\Large\\Key%1").arg(count - i)));
            }
            for (int i : {1, 20, 40}) {
                QCOMPARE(RegDeleteValueA(key, QStringLiteral("VALUE%1").arg(i)), ERROR_SUCCESS);
                QCOMPARE(RegDeleteKeyA(key, QStringLiteral("KEY%1").arg(i)), ERROR_SUCCESS);
            }
            QCOMPARE(RegDeleteValueA(key, QStringLiteral("Value20")), ERROR_FILE_NOT_FOUND);
            QCOMPARE(
                RegSetValueExA(key, QStringLiteral("value2"), REG_SZ, QStringLiteral("changed")),
                ERROR_SUCCESS);
            for (const QString &name : expectedKeys) {
                HKEY subkey = createKey(QStringLiteral("Software\\Large\\") + name);
                QCOMPARE(RegSetValueExA(subkey, QStringLiteral("Name"), REG_SZ, name),
                         ERROR_SUCCESS);
                RegCloseKey(subkey);
            }
            check();
        }
        RegCloseKey(key);
        check();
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
        QTest::newRow("a key 512 levels deep is made")
            << keyPathAtDepth(512) << ERROR_SUCCESS << keyPathAtDepth(512);
        QTest::newRow("a key deeper than 512 levels is refused")
            << keyPathAtDepth(513) << ERROR_BAD_PATHNAME << QString();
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
        setHiveLocation(HiveLocation::fromVariables(m_hive->root() + QStringLiteral("/config"),
                                                    m_hive->root()
                                                        + QStringLiteral("/none:relative/dir:")
                                                        + m_hive->root() + QStringLiteral("/xdg"),
                                                    QString()));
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
        // Each way a text fails to parse is a row of the format's tests; here, one of each kind.
        QTest::newRow("cut in the middle of a text") << good.left(good.indexOf("/home") + 3);
        QTest::newRow("garbage") << QByteArray("\x89PNG\r\n\x1a\n\x00\x00\x00\rIHDR", 16);
        QTest::newRow("a key 50,000 levels deep") << header + keyLineAtDepth(50000);
        QTest::newRow("UTF-16 cut in the middle of a character")
            << utf16Le(QString::fromLatin1(header + "[HKEY_CURRENT_USER\\Software]\n")).chopped(1);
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

    void damagedHiveThatCannotBeSetAsideIsLeftAlone_data()
    {
        QTest::addColumn<bool>("readOnlyFolder");

        // The user may lock the hive but not rename anything in its folder.
        QTest::newRow("a folder the user cannot write") << true;
        QTest::newRow("every name to keep it under is taken") << false;
    }
    void damagedHiveThatCannotBeSetAsideIsLeftAlone()
    {
        QFETCH(bool, readOnlyFolder);
        const QByteArray content = "garbage";
        QVERIFY(TestHive::write(m_hive->userHive(), content));
        const QString lock = m_hive->userHive() + QStringLiteral(".lock");
        QVERIFY(TestHive::write(lock, QByteArray()));
        QCOMPARE(::chmod(QFile::encodeName(lock).constData(), 0666), 0);
        if (readOnlyFolder) {
            // As root the change is made by an ordinary user, who can reach the folder and read
            // the hive but not write the folder.
            QCOMPARE(::chmod(QFile::encodeName(m_hive->root()).constData(), 0755), 0);
            QCOMPARE(::chmod(QFile::encodeName(m_hive->userHive()).constData(), 0644), 0);
            QCOMPARE(::chmod(QFile::encodeName(m_hive->userFolder()).constData(), 0555), 0);
        } else {
            for (int n = 0; n < 1000; ++n) {
                const QString number = n == 0 ? QString() : u'.' + QString::number(n);
                QVERIFY(TestHive::write(m_hive->userHive() + number + QStringLiteral(".damaged"),
                                        QByteArray()));
            }
        }

        const pid_t child = ::fork();
        QVERIFY(child >= 0);
        if (child == 0) {
            if (readOnlyFolder && ::geteuid() == 0
                && (::setgroups(0, nullptr) != 0 || ::setresgid(65534, 65534, 65534) != 0
                    || ::setresuid(65534, 65534, 65534) != 0))
                ::_exit(10);
            HKEY key = 0;
            if (RegCreateKeyExA(HKEY_CURRENT_USER, QStringLiteral("Software"), 0, KEY_ALL_ACCESS,
                                &key)
                != ERROR_REGISTRY_CORRUPT)
                ::_exit(11);
            if (key != 0 || keyExists(QStringLiteral("Software")))
                ::_exit(12);
            {
                // The same for changes grouped into one write.
                RegistryBatch batch;
                if (RegCreateKeyExA(HKEY_CURRENT_USER, QStringLiteral("Software"), 0,
                                    KEY_ALL_ACCESS, &key)
                    != ERROR_REGISTRY_CORRUPT)
                    ::_exit(13);
            }
            ::_exit(0);
        }
        int status = 0;
        QCOMPARE(::waitpid(child, &status, 0), child);
        QVERIFY(::chmod(QFile::encodeName(m_hive->userFolder()).constData(), 0700) == 0);
        QVERIFY(WIFEXITED(status));
        QCOMPARE(WEXITSTATUS(status), 0);
        QCOMPARE(TestHive::read(m_hive->userHive()), content);
        if (readOnlyFolder)
            QVERIFY(!QFileInfo::exists(m_hive->userHive() + QStringLiteral(".damaged")));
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
            QCOMPARE(
                queryValue(HKEY_CURRENT_USER, QStringLiteral("Software\\Test"), QStringLiteral("A"))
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

    void aChangedFileIsReadAgain_data()
    {
        QTest::addColumn<FileChange>("change");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("data");

        QTest::newRow("another copy of the program writes")
            << FileChange::OtherProcess << int(ERROR_SUCCESS) << QStringLiteral("Value0-value");
        QTest::newRow("rewritten in place, same size and modification second")
            << FileChange::InPlace << int(ERROR_SUCCESS) << QStringLiteral("2");
        QTest::newRow("written by hand, read, and rewritten in place at once, same times")
            << FileChange::InPlaceTwiceAtOnce << int(ERROR_SUCCESS) << QStringLiteral("2");
        QTest::newRow("replaced by a rename, same size and modification time")
            << FileChange::ByRename << int(ERROR_SUCCESS) << QStringLiteral("2");
        QTest::newRow("damaged in place, same size")
            << FileChange::Damaged << int(ERROR_FILE_NOT_FOUND) << QString();
        QTest::newRow("removed") << FileChange::Removed << int(ERROR_FILE_NOT_FOUND) << QString();
        QTest::newRow("made unreadable")
            << FileChange::Unreadable << int(ERROR_CANTREAD) << QString();
    }
    void aChangedFileIsReadAgain()
    {
        QFETCH(FileChange, change);
        QFETCH(int, status);
        QFETCH(QString, data);
        const QString path = m_hive->userHive();
        const QString name = QStringLiteral("Value0");

        // This process's own write, and a read of it, so that the hive is held in memory.
        HKEY key = createKey(raceKey);
        QCOMPARE(RegSetValueExA(key, name, REG_SZ, QStringLiteral("1")), ERROR_SUCCESS);
        RegCloseKey(key);
        QCOMPARE(queryValue(HKEY_CURRENT_USER, raceKey, name).data, QStringLiteral("1"));
        const QByteArray written = TestHive::read(path);
        QVERIFY(written.contains("\"Value0\"=\"1\""));
        QByteArray content = written;
        content.replace("\"Value0\"=\"1\"", "\"Value0\"=\"2\"");
        if (change == FileChange::InPlaceTwiceAtOnce) {
            // A file read moments after it was written by hand may change again within the same
            // tick of the clock that stamps it.
            QVERIFY(TestHive::write(path, written));
            QCOMPARE(queryValue(HKEY_CURRENT_USER, raceKey, name).data, QStringLiteral("1"));
        }
        struct stat before = {};
        QCOMPARE(::stat(QFile::encodeName(path).constData(), &before), 0);
        // The same second, another nanosecond.
        const timespec sameSecond
            = {before.st_mtim.tv_sec, (before.st_mtim.tv_nsec + 1) % 1000000000};

        switch (change) {
        case FileChange::OtherProcess:
            QCOMPARE(writeInAnotherProcess(QStringLiteral("Value"), 1, path), 0);
            break;
        case FileChange::InPlace:
            QVERIFY(rewriteInPlace(path, content, sameSecond));
            break;
        case FileChange::InPlaceTwiceAtOnce:
            QVERIFY(rewriteInPlace(path, content, before.st_mtim));
            break;
        case FileChange::ByRename:
            QVERIFY(replaceByRename(path, content, before.st_mtim));
            break;
        case FileChange::Damaged:
            QVERIFY(rewriteInPlace(path, QByteArray(written.size(), '\x01'), before.st_mtim));
            QTest::ignoreMessage(QtWarningMsg,
                                 QRegularExpression(QStringLiteral(
                                     "could not be read; it was kept as .*/user.reg.damaged")));
            break;
        case FileChange::Removed:
            QCOMPARE(::unlink(QFile::encodeName(path).constData()), 0);
            break;
        case FileChange::Unreadable:
            QCOMPARE(::chmod(QFile::encodeName(path).constData(), 0), 0);
            if (::geteuid() == 0) {
                // Root reads every file: the read is made by an ordinary user, who can reach the
                // folder.
                for (const QString &folder :
                     QStringList{m_hive->root(), m_hive->root() + QStringLiteral("/config"),
                                 m_hive->userFolder()})
                    QCOMPARE(::chmod(QFile::encodeName(folder).constData(), 0755), 0);
                QCOMPARE(testsupport::asNobody([&] {
                             const Read read = queryValue(HKEY_CURRENT_USER, raceKey, name);
                             return read.status == LSTATUS(status) ? 0 : 1;
                         }),
                         0);
                return;
            }
            break;
        }

        const Read read = queryValue(HKEY_CURRENT_USER, raceKey, name);
        QCOMPARE(int(read.status), status);
        QCOMPARE(read.data, data);
        if (change == FileChange::Damaged)
            QCOMPARE(TestHive::read(path + QStringLiteral(".damaged")),
                     QByteArray(written.size(), '\x01'));
    }

    // The user hive read on a thread of its own while the program starts: a read meanwhile sees
    // the file, the file is opened once for both, and a file changed after it is read again.
    void preloadReadsTheFileOnce()
    {
        const QString path = m_hive->userHive();
        const QByteArray header = "Windows Registry Editor Version 5.00\n\n[HKEY_CURRENT_USER\\"
                                  "Software\\Race]\n";
        QVERIFY(TestHive::write(path, header + "\"v\"=\"1\"\n"));
        // Past the clock's tick, so that the file's stamp is trusted once read.
        QTest::qSleep(30);
        OpenCounter counter(m_hive->userFolder(), QStringLiteral("user.reg"));
        QVERIFY(counter.isValid());
        {
            const HivePreload preload;
            QCOMPARE(queryValue(HKEY_CURRENT_USER, raceKey, QStringLiteral("v")).data,
                     QStringLiteral("1"));
        }
        QCOMPARE(queryValue(HKEY_CURRENT_USER, raceKey, QStringLiteral("v")).data,
                 QStringLiteral("1"));
        QCOMPARE(counter.opens(), 1);

        struct stat before = {};
        QCOMPARE(::stat(QFile::encodeName(path).constData(), &before), 0);
        QVERIFY(replaceByRename(path, header + "\"v\"=\"2\"\n", before.st_mtim));
        QCOMPARE(queryValue(HKEY_CURRENT_USER, raceKey, QStringLiteral("v")).data,
                 QStringLiteral("2"));
    }

    void ownWritesAreNotReadAgain_data()
    {
        QTest::addColumn<bool>("batched");

        QTest::newRow("one change at a time") << false;
        QTest::newRow("changes grouped into one write") << true;
    }
    void ownWritesAreNotReadAgain()
    {
        QFETCH(bool, batched);
        HKEY key = createKey(raceKey);
        QVERIFY(key != 0);
        OpenCounter counter(m_hive->userFolder(), QStringLiteral("user.reg"));
        QVERIFY(counter.isValid());
        {
            std::unique_ptr<RegistryBatch> batch;
            if (batched)
                batch = std::make_unique<RegistryBatch>();
            for (int i = 0; i < 3; ++i)
                QCOMPARE(RegSetValueExA(key, QStringLiteral("v") + QString::number(i), REG_SZ,
                                        QString::number(i)),
                         ERROR_SUCCESS);
        }
        QCOMPARE(RegDeleteValueA(key, QStringLiteral("v0")), ERROR_SUCCESS);
        RegCloseKey(key);
        // The writes read the hive at most once (the first), never the files they wrote.
        QVERIFY(counter.opens() <= 1);

        for (int i = 0; i < 20; ++i) {
            QCOMPARE(queryValue(HKEY_CURRENT_USER, raceKey, QStringLiteral("v2")).data,
                     QStringLiteral("2"));
            QCOMPARE(queryValue(HKEY_CURRENT_USER, raceKey, QStringLiteral("v0")).status,
                     ERROR_FILE_NOT_FOUND);
        }
        QCOMPARE(counter.opens(), 0);
        // What is held is what was written.
        const QByteArray file = TestHive::read(m_hive->userHive());
        QVERIFY(file.contains("\"v2\"=\"2\""));
        QVERIFY(!file.contains("\"v0\""));
    }

    void twoProcessesWritingAtOnceLoseNothing()
    {
        const int count = 150;
        QProcess first;
        QProcess second;
        const QString program = QCoreApplication::applicationFilePath();
        // Each child is given the hive of this test, as the program is given its own at start.
        first.start(program,
                    {QStringLiteral("--write-values"), QStringLiteral("first"),
                     QString::number(count), m_hive->userHive()});
        second.start(program,
                     {QStringLiteral("--write-values"), QStringLiteral("second"),
                      QString::number(count), m_hive->userHive()});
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
    if (argc == 5 && qstrcmp(argv[1], "--write-values") == 0) {
        setHiveLocation(HiveLocation{QFile::decodeName(argv[4]), {}});
        return writeValues(QString::fromLocal8Bit(argv[2]), QByteArray(argv[3]).toInt());
    }
    QCoreApplication app(argc, argv);
    TestRegistry test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_registry.moc"
