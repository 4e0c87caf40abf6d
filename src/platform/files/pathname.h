#pragma once

#include <QByteArrayView>
#include <QString>
#include <QStringView>

#include <optional>

namespace platform {

// The kernel's limits, in bytes of the UTF-8 form: a path must be shorter than kMaxPathBytes
// (the limit counts the terminating NUL), a single name at most kMaxNameBytes long.
constexpr int kMaxPathBytes = 4096;
constexpr int kMaxNameBytes = 255;

// Lexical normalization; never touches the disk and never follows links. Relative paths are
// made absolute against the current directory; runs of "/" collapse; "." and ".." resolve by
// text and never climb above "/"; a trailing separator stays. Every other name is kept as
// written, trailing periods and blanks included: "Photos." and "x.jpg " are names of their own.
// An empty text, a text holding a NUL, or a result longer than the platform allows, fails
// (nullopt).
std::optional<QString> GetFullPathNameA(const QString &path);

// A folder and a name joined with one separator: the folder may end in "/" (the root does), or
// not. Nothing is normalized.
QString joinPath(QStringView folder, QStringView name);

// Names are bytes on Linux. A text crosses to the kernel as UTF-8, except that a lone
// surrogate U+DC80..U+DCFF stands for the single byte 0x80..0xFF: that is how fromNativePath
// carries a byte that is not part of valid UTF-8. Any other lone surrogate (which no name read
// from the disk holds) becomes U+FFFD. For every byte string b, nativePath(fromNativePath(b))
// gives b back.
QByteArray nativePath(QStringView path);

// nativePath() on the stack where the text is short and plain ASCII, as nearly every name is: a
// move converts two names, the journal two a planned file, and a buffer on the heap for each
// cost about 400 instructions a file of a batch (callgrind, 10,000 files).
class KernelName
{
public:
    explicit KernelName(QStringView text);
    KernelName(const KernelName &) = delete;
    KernelName &operator=(const KernelName &) = delete;
    const char *get() const { return m_large.isNull() ? m_small : m_large.constData(); }
    QByteArrayView view() const
    {
        return m_large.isNull() ? QByteArrayView(m_small, m_size) : QByteArrayView(m_large);
    }

private:
    char m_small[256];
    qsizetype m_size = 0;
    QByteArray m_large;
};

// The text of a name or path read from the kernel: valid UTF-8 decodes as UTF-8 (a surrogate
// written as three bytes, an overlong form or a code point above U+10FFFF is not valid); each
// byte of an invalid sequence becomes the lone surrogate U+DC00 + byte.
QString fromNativePath(QByteArrayView bytes);

// A name as the user sees it: each byte carried as a surrogate escape shows as the replacement
// mark U+FFFD. For display only; the name itself stays the escaped text.
QString displayName(QStringView name);

// True when the text holds a byte carried as a surrogate escape.
bool hasByteEscapes(QStringView name);

// The user's home folder: $HOME, or the user's entry in the password database when HOME is
// empty; empty when neither tells.
QString homeFolder();

} // namespace platform
