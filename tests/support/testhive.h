#pragma once

#include "platform/hive/registry.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

// A settings home of its own: while it lives, the registry's hives are files in a fresh
// temporary folder, the user hive in config/varnoke and the machine hive looked for in xdg, so
// they belong to this test alone.
class TestHive
{
public:
    TestHive()
        : m_previous(platform::hiveLocation())
    {
        platform::setHiveLocation(
            platform::HiveLocation{userHive(), {m_dir.path() + QStringLiteral("/xdg")}});
    }
    ~TestHive() { platform::setHiveLocation(m_previous); }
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
    QTemporaryDir m_dir;
    platform::HiveLocation m_previous;
};
