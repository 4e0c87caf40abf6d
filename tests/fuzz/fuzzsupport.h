#pragma once

#include <QByteArrayView>
#include <QList>
#include <QtGlobal>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

// What every fuzz target shares: the input as a byte view, its pieces, and a loud stop for a
// property that does not hold (libFuzzer keeps the input that led to it).
namespace fuzz {

inline QByteArrayView bytes(const uint8_t *data, size_t size)
{
    return {reinterpret_cast<const char *>(data), qsizetype(size)};
}

// The pieces of the input between separators; there is always at least one.
inline QList<QByteArrayView> split(QByteArrayView input, char separator)
{
    QList<QByteArrayView> pieces;
    qsizetype from = 0;
    for (qsizetype i = 0; i <= input.size(); ++i) {
        if (i == input.size() || input[i] == separator) {
            pieces.append(input.sliced(from, i - from));
            from = i + 1;
        }
    }
    return pieces;
}

[[noreturn]] inline void fail(const char *what)
{
    std::fprintf(stderr, "property does not hold: %s\n", what);
    std::abort();
}

inline void check(bool holds, const char *what)
{
    if (!holds)
        fail(what);
}

// Warnings the code under test prints for damaged input would drown the fuzzer's own output.
inline void silenceMessages()
{
    qInstallMessageHandler([](QtMsgType type, const QMessageLogContext &, const QString &text) {
        if (type != QtFatalMsg)
            return;
        std::fprintf(stderr, "%s\n", qUtf8Printable(text));
        std::abort();
    });
}

} // namespace fuzz
