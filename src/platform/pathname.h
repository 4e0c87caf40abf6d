#pragma once

#include <QString>

#include <optional>

namespace platform {

// The kernel's limits, in bytes of the UTF-8 form: a path must be shorter than kMaxPathBytes
// (the limit counts the terminating NUL), a single name at most kMaxNameBytes long.
constexpr int kMaxPathBytes = 4096;
constexpr int kMaxNameBytes = 255;

// Lexical normalization; never touches the disk and never follows links. Relative paths are
// made absolute against the current directory; runs of "/" collapse; "." and ".." resolve by
// text and never climb above "/"; every trailing period and blank of the last name is dropped
// (a last name made only of them disappears and leaves its separator), one trailing period of
// an inner name is dropped; a trailing separator stays. An empty text, a text holding a NUL, or
// a result longer than the platform allows, fails (nullopt).
std::optional<QString> GetFullPathNameA(const QString &path);

// There are no short (8.3) names: the path comes back as given when it exists, nullopt when
// it does not.
std::optional<QString> GetShortPathNameA(const QString &path);

// The bytes handed to the kernel for a path.
QByteArray nativePath(const QString &path);

} // namespace platform
