#include "platform/hive/hivelocation.h"

#include "platform/files/pathname.h"

#include <QDir>
#include <QFileInfo>

namespace platform {

// QStandardPaths (Qt 6.4) would not give the same folders: it takes a relative XDG_CONFIG_HOME
// as it stands, keeps relative and empty entries of XDG_CONFIG_DIRS, searches the config home
// before them (so a file in the user's own folder would pass for the machine hive), and without
// HOME answers "//.config" where the password database knows the home folder. The base
// directory rules ask for relative entries to be ignored, which is what is done here.
HiveLocation HiveLocation::fromVariables(const QString &configHome, const QString &configDirs,
                                         const QString &home)
{
    HiveLocation location;
    QString base = configHome;
    if (base.isEmpty() || !QDir::isAbsolutePath(base))
        base = home.isEmpty() ? QString() : home + QStringLiteral("/.config");
    if (!base.isEmpty())
        location.userHive = base + QStringLiteral("/varnoke/user.reg");
    const QString dirs = configDirs.isEmpty() ? QStringLiteral("/etc/xdg") : configDirs;
    for (const QString &dir : dirs.split(u':', Qt::SkipEmptyParts)) {
        if (QDir::isAbsolutePath(dir))
            location.machineFolders.append(dir);
    }
    return location;
}

HiveLocation HiveLocation::fromEnvironment()
{
    return fromVariables(qEnvironmentVariable("XDG_CONFIG_HOME"),
                         qEnvironmentVariable("XDG_CONFIG_DIRS"), homeFolder());
}

QString HiveLocation::machineHive() const
{
    for (const QString &dir : machineFolders) {
        QString path = dir + QStringLiteral("/varnoke/machine.reg");
        if (QFileInfo(path).isFile())
            return path;
    }
    return QString();
}

} // namespace platform
