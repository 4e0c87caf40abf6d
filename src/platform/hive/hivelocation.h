#pragma once

#include <QString>
#include <QStringList>

namespace platform {

// Where the two hives are: given to the registry once at start-up (setHiveLocation) and read
// from the environment only then, so a test points the registry at a folder of its own without
// changing the process environment.
struct HiveLocation
{
    // The user hive (HKEY_CURRENT_USER), which need not exist yet; empty when there is no
    // settings home, and then nothing is ever written.
    QString userHive;
    // The folders searched, in order, for varnoke/machine.reg (HKEY_LOCAL_MACHINE).
    QStringList machineFolders;

    // From the values of XDG_CONFIG_HOME, XDG_CONFIG_DIRS and the home folder: the user hive is
    // <config home>/varnoke/user.reg, the config home being XDG_CONFIG_HOME where it is an
    // absolute path, else <home>/.config; the machine folders are the absolute entries of
    // XDG_CONFIG_DIRS, or /etc/xdg when it is empty.
    static HiveLocation fromVariables(const QString &configHome, const QString &configDirs,
                                      const QString &home);
    // The same from the environment as it is now; the home folder is $HOME, or the user's
    // entry in the password database when HOME is empty.
    static HiveLocation fromEnvironment();

    // The machine hive in the first of the machine folders that has one now; empty when none.
    QString machineHive() const;

    bool operator==(const HiveLocation &) const = default;
};

} // namespace platform
