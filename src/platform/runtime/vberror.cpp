#include "platform/runtime/vberror.h"

#include <QCoreApplication>

namespace platform {

VbError::VbError(qint32 number, const QString &source, const QString &description)
    : m_number(number)
    , m_source(source.isEmpty() ? QCoreApplication::applicationName() : source)
    , m_description(description.isEmpty() ? errorDescription(number) : description)
{
    m_what = QString(QString::number(m_number) + QStringLiteral(": ") + m_description).toUtf8();
}

QString errorDescription(qint32 number)
{
    switch (number) {
    case 5:
        return QCoreApplication::translate("RuntimeError", "Invalid procedure call or argument");
    case 6:
        return QCoreApplication::translate("RuntimeError", "Overflow");
    case 7:
        return QCoreApplication::translate("RuntimeError", "Out of memory");
    case 9:
        return QCoreApplication::translate("RuntimeError", "Subscript out of range");
    case 11:
        return QCoreApplication::translate("RuntimeError", "Division by zero");
    case 13:
        return QCoreApplication::translate("RuntimeError", "Type mismatch");
    case 52:
        return QCoreApplication::translate("RuntimeError", "Bad file name or number");
    case 53:
        return QCoreApplication::translate("RuntimeError", "File not found");
    case 58:
        return QCoreApplication::translate("RuntimeError", "File already exists");
    case 68:
        return QCoreApplication::translate("RuntimeError", "Device unavailable");
    case 70:
        return QCoreApplication::translate("RuntimeError", "Permission denied");
    case 75:
        return QCoreApplication::translate("RuntimeError", "Path/File access error");
    case 76:
        return QCoreApplication::translate("RuntimeError", "Path not found");
    case 91:
        return QCoreApplication::translate("RuntimeError",
                                           "Object variable or With block variable not set");
    case 380:
        return QCoreApplication::translate("RuntimeError", "Invalid property value");
    case 381:
        return QCoreApplication::translate("RuntimeError", "Invalid property array index");
    default:
        return QCoreApplication::translate("RuntimeError",
                                           "Application-defined or object-defined error");
    }
}

void raiseError(qint32 number, const QString &source, const QString &description)
{
    throw VbError(number, source, description);
}

} // namespace platform
