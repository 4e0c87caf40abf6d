#pragma once

#include <QString>

namespace platform {
class VbError;
}

// Tells the user about an error that a handler has trapped: a message box titled "Error!"
// (OK, exclamation icon) with the caller's text, the error's source, number and description.
// With pbLogToFile the same report is appended to "Errors.log" in the program's folder; a log
// that cannot be written is passed over.
//
// Without an error argument the error is the exception being handled, so the call belongs in
// the catch block: a VbError as it is, any other exception as error 51 with its text, and no
// error at all as number 0 with empty texts.
void ReportError(const QString &psMessage, bool pbLogToFile);
void ReportError(const QString &psMessage, bool pbLogToFile, const platform::VbError &error);

// The report as the box shows it and the log keeps it, lines separated by CR LF: the message,
// an empty line, "Source:" and the source, an empty line, "Error <number> - <description>".
QString errorReportText(const QString &psMessage, qint32 number, const QString &source,
                        const QString &description);

// The log file: "Errors.log" in the folder of the program's executable.
QString errorLogPath();

// The name of the user the program runs as, or the empty string when it cannot be had or has
// 50 characters or more.
QString strfunGetUserName();
