#pragma once

#include <QString>

namespace platform {

// Matches one name against a pattern with the wildcard rules of the classic file search:
// "*.*" matches everything, "*." matches names without a dot, "?" before a dot or the end may
// match nothing, a "*" before "." stops at the name's last dot, and so on. Letters compare
// folded (see casefold.h). An empty name never matches.
bool matchesPattern(const QString &name, const QString &pattern);

} // namespace platform
