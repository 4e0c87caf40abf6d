#pragma once

#include "headless/itemchoice.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

// The program's command line: the arguments after the program's name, each as the system
// passed it. The window opens on the folder or the files they name.
namespace commandline {

// What the program prints instead of starting when it was asked for it: the usage for
// "--help" and the version line for "--version", each only as the one argument. Every other
// command line is the window's: a file named "--help" is reached as "./--help".
std::optional<QString> informationRequested(const QStringList &arguments);

// The window's items: the arguments as they stand, less the first "--", which ends the options
// wherever it stands (as a file named "--help" comes after it). Nothing else is an option: the
// toolkit's own ("-style", "-platform") are names of files here, as a shell's "*" makes them,
// and the toolkit is set through its environment variables instead.
QStringList windowItems(QStringList arguments);

// The texts themselves, each ending in a line break.
QString usageText();
QString versionText();

} // namespace commandline
