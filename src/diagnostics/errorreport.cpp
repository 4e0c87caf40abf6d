#include "diagnostics/errorreport.h"

#include "platform/forms/msgbox.h"
#include "platform/runtime/format.h"
#include "platform/runtime/oledate.h"
#include "platform/runtime/username.h"
#include "platform/runtime/vberror.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QFile>

#include <exception>

using namespace platform;

namespace {

const QString crLf = QStringLiteral("\r\n");

struct ErrorState
{
    qint32 number = 0;
    QString source;
    QString description;
};

// The error being handled; with none, the error object is clear: number 0, empty texts.
ErrorState currentError()
{
    const std::exception_ptr current = std::current_exception();
    if (!current)
        return ErrorState();
    try {
        std::rethrow_exception(current);
    } catch (const VbError &error) {
        return {error.Number(), error.Source(), error.Description()};
    } catch (const std::exception &error) {
        const VbError asError(51, QString(), QString::fromLocal8Bit(error.what()));
        return {asError.Number(), asError.Source(), asError.Description()};
    } catch (...) {
        const VbError asError(51);
        return {asError.Number(), asError.Source(), asError.Description()};
    }
}

QString nowAsGeneralDate()
{
    const QDateTime now = QDateTime::currentDateTime();
    return FormatDate(oleDateFromDateTime(now.date(), now.time()), NamedFormat::GeneralDate);
}

// Appends in one write to a file opened for appending, so that entries of two running copies
// never interleave. Any failure is passed over: the caller is already handling an error.
void appendToLog(const QString &report)
{
    try {
        const QString entry = QStringLiteral("************* ERROR **************") + crLf
            + strfunGetUserName() + u' ' + nowAsGeneralDate() + crLf + report + crLf;
        QFile log(errorLogPath());
        if (log.open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::Unbuffered))
            log.write(entry.toUtf8());
    } catch (...) { }
}

void report(const QString &psMessage, bool pbLogToFile, const ErrorState &error)
{
    const QString text = errorReportText(psMessage, error.number, error.source, error.description);
    MsgBox(text, vbOKOnly | vbExclamation, QCoreApplication::translate("ErrorReport", "Error!"));
    if (pbLogToFile)
        appendToLog(text);
}

} // namespace

QString errorReportText(const QString &psMessage, qint32 number, const QString &source,
                        const QString &description)
{
    return psMessage + crLf + crLf + QCoreApplication::translate("ErrorReport", "Source:") + source
        + crLf + crLf
        + QCoreApplication::translate("ErrorReport", "Error %1 - %2")
              .arg(QString::number(number), description);
}

void ReportError(const QString &psMessage, bool pbLogToFile)
{
    report(psMessage, pbLogToFile, currentError());
}

void ReportError(const QString &psMessage, bool pbLogToFile, const VbError &error)
{
    report(psMessage, pbLogToFile, {error.Number(), error.Source(), error.Description()});
}

QString errorLogPath()
{
    return QCoreApplication::applicationDirPath() + QStringLiteral("/Errors.log");
}

QString strfunGetUserName()
{
    QString name;
    quint32 size = 50;
    if (!GetUserNameA(&name, &size))
        return QString();
    return name.left(qsizetype(size) - 1);
}
