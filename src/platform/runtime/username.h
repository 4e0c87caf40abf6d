#pragma once

#include <QString>
#include <QtGlobal>

namespace platform {

// The name of the user the process runs as. size holds the room of the caller's buffer in
// characters, the terminator included; on success name receives the name and size the number
// of characters with the terminator. Fails (false, name untouched) when the name does not fit,
// size then holding the room it needs, or when there is no name to be had.
bool GetUserNameA(QString *name, quint32 *size);

// Where the name comes from: by default the password database entry of the effective user.
// A test may present any name; nullptr restores the default.
using UserNameSource = QString (*)();
void setUserNameSource(UserNameSource source);

} // namespace platform
