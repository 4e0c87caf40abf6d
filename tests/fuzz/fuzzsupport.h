#pragma once

#include <QByteArrayView>
#include <QList>
#include <QString>
#include <QtGlobal>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <utility>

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

// The input before the first separator and the text after it, both as UTF-8; the second is
// empty where there is no separator.
inline std::pair<QString, QString> twoTexts(QByteArrayView input, char separator)
{
    const qsizetype at = input.indexOf(separator);
    return {QString::fromUtf8(at < 0 ? input : input.first(at)),
            at < 0 ? QString() : QString::fromUtf8(input.sliced(at + 1))};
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
