#pragma once

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

// A settings home of its own: while it lives, XDG_CONFIG_HOME and XDG_CONFIG_DIRS point into a
// fresh temporary folder, so the user hive and the machine hive are files of this test alone.
class TestHive
{
public:
    TestHive()
        : m_hadConfigHome(qEnvironmentVariableIsSet("XDG_CONFIG_HOME"))
        , m_hadConfigDirs(qEnvironmentVariableIsSet("XDG_CONFIG_DIRS"))
        , m_oldConfigHome(qgetenv("XDG_CONFIG_HOME"))
        , m_oldConfigDirs(qgetenv("XDG_CONFIG_DIRS"))
    {
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(m_dir.path() + QStringLiteral("/config")));
        qputenv("XDG_CONFIG_DIRS", QFile::encodeName(m_dir.path() + QStringLiteral("/xdg")));
    }
    ~TestHive()
    {
        restore("XDG_CONFIG_HOME", m_hadConfigHome, m_oldConfigHome);
        restore("XDG_CONFIG_DIRS", m_hadConfigDirs, m_oldConfigDirs);
    }
    TestHive(const TestHive &) = delete;
    TestHive &operator=(const TestHive &) = delete;

    bool isValid() const { return m_dir.isValid(); }
    QString root() const { return m_dir.path(); }
    QString userFolder() const { return m_dir.path() + QStringLiteral("/config/varnoke"); }
    QString userHive() const { return userFolder() + QStringLiteral("/user.reg"); }
    QString machineHive() const
    {
        return m_dir.path() + QStringLiteral("/xdg/varnoke/machine.reg");
    }

    static bool write(const QString &path, const QByteArray &content)
    {
        QDir().mkpath(path.left(path.lastIndexOf(u'/')));
        QFile file(path);
        return file.open(QIODevice::WriteOnly | QIODevice::Truncate)
            && file.write(content) == content.size();
    }
    static QByteArray read(const QString &path)
    {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

private:
    static void restore(const char *name, bool wasSet, const QByteArray &value)
    {
        if (wasSet)
            qputenv(name, value);
        else
            qunsetenv(name);
    }

    QTemporaryDir m_dir;
    bool m_hadConfigHome;
    bool m_hadConfigDirs;
    QByteArray m_oldConfigHome;
    QByteArray m_oldConfigDirs;
};
