#pragma once

#include <QString>
#include <QStringList>

#include <optional>

namespace platform {

// The absolute folder for a path text, without a trailing separator (except for "/"), when it
// can be listed; nullopt otherwise.
std::optional<QString> listableFolder(const QString &path);

// The folder's regular, visible files whose names match any piece of `pattern` (wildcard
// patterns separated by ";", blanks around each ignored), sorted alphabetically without regard
// to case in the user's locale: the file list's entries. A symbolic link counts as what it points
// to, so one that leads to a folder, a FIFO, a socket or a device, or nowhere, is left out.
// nullopt when the folder cannot be listed. `fresh` reads the files' attributes again too.
std::optional<QStringList> listedFiles(const QString &path, const QString &pattern,
                                       bool fresh = false);

} // namespace platform
