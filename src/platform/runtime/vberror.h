#pragma once

#include <QString>

#include <exception>
#include <optional>
#include <utility>

namespace platform {

// The runtime's error object, thrown as an exception. Numbers are the runtime's: 5 invalid
// procedure call, 6 overflow, 13 type mismatch, 76 path not found, 380 invalid property value,
// and component errors from vbObjectError (0x80040000) upwards. An error raised without a
// source names the program (the application name, "Varnoke"), so a report never shows an
// empty source.
class VbError : public std::exception
{
public:
    VbError(qint32 number, const QString &source = QString(),
            const QString &description = QString());

    qint32 Number() const { return m_number; }
    QString Source() const { return m_source; }
    QString Description() const { return m_description; }
    const char *what() const noexcept override { return m_what.constData(); }

private:
    qint32 m_number;
    QString m_source;
    QString m_description;
    QByteArray m_what;
};

constexpr qint32 vbObjectError = qint32(0x80040000);

// The runtime's standard text for an error number ("Overflow", "Type mismatch", ...), or
// "Application-defined or object-defined error" for one it does not know.
QString errorDescription(qint32 number);

// Throws VbError; an empty source names the program, an empty description takes the standard
// text for the number.
[[noreturn]] void raiseError(qint32 number, const QString &source = QString(),
                             const QString &description = QString());

// Skip and continue: each statement runs through the skipper; a VbError (or any other
// exception) it throws is swallowed and remembered, and the next statement runs.
class ErrorSkipper
{
public:
    template<typename F>
    bool operator()(F &&statement)
    {
        try {
            std::forward<F>(statement)();
            return true;
        } catch (const VbError &error) {
            m_last = error;
        } catch (const std::exception &error) {
            m_last = VbError(51, QString(), QString::fromLocal8Bit(error.what()));
        }
        return false;
    }

    // True when any statement so far has failed (until clear()).
    bool failed() const { return m_last.has_value(); }
    const std::optional<VbError> &lastError() const { return m_last; }
    void clear() { m_last.reset(); }

private:
    std::optional<VbError> m_last;
};

} // namespace platform
