#pragma once

#include <QString>

namespace platform {

// Matches one name against a pattern with the wildcard rules of the classic file search:
// "*.*" matches everything, "*." matches names without an extension (no dot, or a dot that
// ends the name), "?" before a dot or the end may match nothing, a "*" before "." stops at the
// name's last dot, and so on. The pattern's trailing dots and blanks drop, as on that system,
// yet a name that ends in them (Linux keeps them) matches a pattern that spells them out. Only
// "*" and "?" are wildcards. Letters compare folded (see casefold.h). An empty name never
// matches.
bool matchesPattern(const QString &name, const QString &pattern);

} // namespace platform
