#include "controlhelpers/shellhelpers.h"
#include "platform/files/pathname.h"
#include "platform/forms/combobox.h"
#include "platform/forms/filelistbox.h"
#include "platform/forms/listbox.h"
#include "platform/shell/shellexecute.h"
#include "support/testtree.h"

#include <QLineEdit>
#include <QTest>

#include <fcntl.h>
#include <unistd.h>

using namespace platform;

namespace {

// Starts nothing: answers associations from a table and records what would have been started.
class FakeLauncher : public ShellLauncher
{
public:
    struct Start
    {
        QString program;
        QStringList arguments;
        QString workingDirectory;
    };

    QString defaultApplication(const QString &mimeType) override
    {
        queried << mimeType;
        return associations.value(mimeType);
    }
    bool startDetached(const QString &program, const QStringList &arguments,
                       const QString &workingDirectory) override
    {
        started.append({program, arguments, workingDirectory});
        return startSucceeds;
    }
    QString findProgram(const QString &name) override
    {
        return programs.contains(name) ? u"/usr/bin/" + name : QString();
    }

    QHash<QString, QString> associations;
    QStringList programs{QStringLiteral("xdg-open"), QStringLiteral("xdg-mime"),
                         QStringLiteral("gdbus")};
    bool startSucceeds = true;
    QStringList queried;
    QList<Start> started;
};

// Sets an environment variable for a scope and puts back what was there, also when a check
// ends the test early.
class ScopedEnvironment
{
public:
    ScopedEnvironment(const char *name, const QByteArray &value)
        : m_name(name)
        , m_was(qEnvironmentVariableIsSet(name))
        , m_old(qgetenv(name))
    {
        qputenv(name, value);
    }
    ~ScopedEnvironment()
    {
        if (m_was)
            qputenv(m_name, m_old);
        else
            qunsetenv(m_name);
    }
    ScopedEnvironment(const ScopedEnvironment &) = delete;
    ScopedEnvironment &operator=(const ScopedEnvironment &) = delete;

private:
    const char *m_name;
    bool m_was;
    QByteArray m_old;
};

} // namespace

class tst_Lib32 : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void setListIndexFindsByPrefix();
    void setListIndexSelects();
    void setListIndexOnOtherControls();
    void shellExecuteResults_data();
    void shellExecuteResults();
    void shellOpenStartsTheOpenerWithoutAShell();
    void nameThatIsNotUtf8IsOpenedByItsBytes();
    void openWithFallback();
    void openUrlPassesNoParametersOrDirectory();

private:
    FakeLauncher m_launcher;
    TestTree m_tree;
};

void tst_Lib32::init()
{
    m_launcher = FakeLauncher();
    m_launcher.associations.insert(QStringLiteral("image/jpeg"), QStringLiteral("viewer.desktop"));
    m_launcher.associations.insert(QStringLiteral("text/plain"), QStringLiteral("editor.desktop"));
    m_launcher.associations.insert(QStringLiteral("x-scheme-handler/https"),
                                   QStringLiteral("browser.desktop"));
    setShellLauncher(&m_launcher);
    m_tree.create({QStringLiteral("photo.jpg"), QStringLiteral("notes.txt"),
                   QStringLiteral("main.c"), QStringLiteral("folder/")});
    // Neither its name nor its content tells a type.
    m_tree.createFile(QStringLiteral("data.zzunknown"), QByteArray("\x00\x01\x02\xff", 4));
}

void tst_Lib32::cleanup()
{
    setShellLauncher(nullptr);
}

void tst_Lib32::setListIndexFindsByPrefix()
{
    ListBox list;
    list.AddItem(QStringLiteral("x.txt"));
    list.AddItem(QStringLiteral("ABCD.TXT"));
    list.AddItem(QStringLiteral("abc.txt"));
    QCOMPARE(lngfunSetListIndex(&list, QStringLiteral("abc"), false), 1);
    QCOMPARE(lngfunSetListIndex(&list, QStringLiteral("abc.t"), false), 2);
    QCOMPARE(list.ListIndex(), -1);
    QCOMPARE(lngfunSetListIndex(&list, QStringLiteral("zz"), true), -1);
    QCOMPARE(list.ListIndex(), -1);
}

void tst_Lib32::setListIndexSelects()
{
    ListBox list;
    list.AddItem(QStringLiteral("ABCD.TXT"));
    list.AddItem(QStringLiteral("abc.txt"));
    list.setSelected(1, true);
    QCOMPARE(lngfunSetListIndex(&list, QStringLiteral("AB"), true), 0);
    QVERIFY(list.Selected(0));
    QVERIFY(!list.Selected(1));

    ComboBox combo;
    combo.AddItem(QStringLiteral("*.jpg"));
    combo.AddItem(QStringLiteral("*.JPEG"));
    QCOMPARE(lngfunSetListIndex(&combo, QStringLiteral("*.jpe"), false), 1);
    QCOMPARE(combo.ListIndex(), -1);
    QCOMPARE(lngfunSetListIndex(&combo, QStringLiteral("*.jpe"), true), 1);
    QCOMPARE(combo.Text(), QStringLiteral("*.JPEG"));

    // The file list, as start-up uses it for a file named on the command line.
    FileListBox files;
    files.setPath(m_tree.root());
    QCOMPARE(files.List(2), QStringLiteral("notes.txt"));
    QCOMPARE(lngfunSetListIndex(&files, QStringLiteral("NOTES.TXT"), false), 2);
}

void tst_Lib32::setListIndexOnOtherControls()
{
    QLineEdit edit;
    QCOMPARE(lngfunSetListIndex(&edit, QStringLiteral("a"), false), -1);
    QCOMPARE(lngfunSetListIndex(nullptr, QStringLiteral("a"), true), -1);
}

void tst_Lib32::shellExecuteResults_data()
{
    QTest::addColumn<QString>("verb");
    QTest::addColumn<QString>("file");
    QTest::addColumn<qint32>("expected");

    QTest::newRow("associated type is started")
        << QStringLiteral("Open") << QStringLiteral("photo.jpg") << 42;
    QTest::newRow("a type derived from an associated one")
        << QStringLiteral("open") << QStringLiteral("main.c") << 42;
    QTest::newRow("no application for the type")
        << QStringLiteral("Open") << QStringLiteral("data.zzunknown") << 31;
    QTest::newRow("missing file") << QStringLiteral("Open") << QStringLiteral("gone.jpg") << 2;
    QTest::newRow("a verb without a handler")
        << QStringLiteral("print") << QStringLiteral("notes.txt") << 31;
    QTest::newRow("a doubled separator is accepted")
        << QStringLiteral("Open") << QStringLiteral("/photo.jpg") << 42;
    QTest::newRow("web address with a browser")
        << QStringLiteral("Open") << QStringLiteral("https://example.org/forum") << 42;
    QTest::newRow("web address without a handler")
        << QStringLiteral("Open") << QStringLiteral("gopher://example.org") << 31;
}

void tst_Lib32::shellExecuteResults()
{
    QFETCH(QString, verb);
    QFETCH(QString, file);
    QFETCH(qint32, expected);
    const QString target = file.contains(u':') ? file : m_tree.root() + u'/' + file;
    QCOMPARE(ShellExecuteA(verb, target, QString(), QString(), SW_SHOWNORMAL), expected);
    QCOMPARE(m_launcher.started.size(), expected > 32 ? 1 : 0);
}

void tst_Lib32::shellOpenStartsTheOpenerWithoutAShell()
{
    const QString file = m_tree.path(QStringLiteral("photo.jpg"));
    QCOMPARE(intfunShellOpen(file), qint16(42));
    QCOMPARE(m_launcher.queried.value(0), QStringLiteral("image/jpeg"));
    QCOMPARE(m_launcher.started.size(), 1);
    QCOMPARE(m_launcher.started[0].program, QStringLiteral("/usr/bin/xdg-open"));
    QCOMPARE(m_launcher.started[0].arguments, QStringList{file});
    QCOMPARE(m_launcher.started[0].workingDirectory, QString());

    m_launcher.startSucceeds = false;
    QCOMPARE(intfunShellOpen(file), qint16(0));
    m_launcher.programs.clear();
    QCOMPARE(intfunShellOpen(file), qint16(31));
}

void tst_Lib32::nameThatIsNotUtf8IsOpenedByItsBytes()
{
    const QString file = m_tree.root() + u'/' + fromNativePath("caf\xe9 1.jpg");
    const int fd = ::open(nativePath(file).constData(), O_CREAT | O_WRONLY | O_CLOEXEC, 0644);
    QVERIFY(fd >= 0);
    ::close(fd);
    QCOMPARE(intfunShellOpen(file), qint16(42));
    QCOMPARE(m_launcher.started.size(), 1);
    const QString address = m_launcher.started[0].arguments.value(0);
    QCOMPARE(address,
             u"file://" + QString::fromUtf8(QUrl::toPercentEncoding(m_tree.root(), "/"))
                 + u"/caf%E9%201.jpg");
}

void tst_Lib32::openWithFallback()
{
    // A session bus, so that the chooser could be shown whenever it is asked for.
    const ScopedEnvironment bus("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent");
    const QString unknown = m_tree.path(QStringLiteral("data.zzunknown"));
    // Without the switch, a type with no application starts nothing.
    subShellExecute(QStringLiteral("Open"), unknown, QVariant(), QVariant(), 1, false);
    QCOMPARE(m_launcher.started.size(), 0);

    subShellExecute(QStringLiteral("Open"), unknown, QVariant(), QVariant(), 1, true);
    QCOMPARE(m_launcher.started.size(), 1);
    QCOMPARE(m_launcher.started[0].program, QStringLiteral("/usr/bin/gdbus"));
    QVERIFY(m_launcher.started[0].arguments.contains(QUrl::fromLocalFile(unknown).toString()));
    QVERIFY(m_launcher.started[0].arguments.contains(QStringLiteral("{'ask': <true>}")));

    // An associated type is opened, and the chooser is not shown.
    subShellExecute(QStringLiteral("Open"), m_tree.path(QStringLiteral("notes.txt")), QVariant(),
                    QVariant(), 1, true);
    QCOMPARE(m_launcher.started.size(), 2);
    QCOMPARE(m_launcher.started[1].program, QStringLiteral("/usr/bin/xdg-open"));

    // A desktop without the chooser shows nothing.
    m_launcher.programs.removeAll(QStringLiteral("gdbus"));
    subShellExecute(QStringLiteral("Open"), unknown, QVariant(), QVariant(), 1, true);
    QCOMPARE(m_launcher.started.size(), 2);
}

void tst_Lib32::openUrlPassesNoParametersOrDirectory()
{
    subOpenURL(QStringLiteral("https://example.org/forum"));
    QCOMPARE(m_launcher.started.size(), 1);
    QCOMPARE(m_launcher.started[0].arguments,
             QStringList{QStringLiteral("https://example.org/forum")});
    QCOMPARE(m_launcher.started[0].workingDirectory, QString());

    // Values of other types are passed on as text; a folder as the working directory.
    subShellExecute(QStringLiteral("open"), m_tree.path(QStringLiteral("notes.txt")), 0,
                    m_tree.path(QStringLiteral("folder")), 1, false);
    QCOMPARE(m_launcher.started.size(), 2);
    QCOMPARE(m_launcher.started[1].workingDirectory, m_tree.path(QStringLiteral("folder")));
}

QTEST_MAIN(tst_Lib32)
#include "tst_shellhelpers.moc"
