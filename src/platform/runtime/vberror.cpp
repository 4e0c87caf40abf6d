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
        return QStringLiteral("Invalid procedure call or argument");
    case 6:
        return QStringLiteral("Overflow");
    case 7:
        return QStringLiteral("Out of memory");
    case 9:
        return QStringLiteral("Subscript out of range");
    case 11:
        return QStringLiteral("Division by zero");
    case 13:
        return QStringLiteral("Type mismatch");
    case 52:
        return QStringLiteral("Bad file name or number");
    case 53:
        return QStringLiteral("File not found");
    case 58:
        return QStringLiteral("File already exists");
    case 68:
        return QStringLiteral("Device unavailable");
    case 70:
        return QStringLiteral("Permission denied");
    case 75:
        return QStringLiteral("Path/File access error");
    case 76:
        return QStringLiteral("Path not found");
    case 91:
        return QStringLiteral("Object variable or With block variable not set");
    case 380:
        return QStringLiteral("Invalid property value");
    default:
        return QStringLiteral("Application-defined or object-defined error");
    }
}

void raiseError(qint32 number, const QString &source, const QString &description)
{
    throw VbError(number, source, description);
}

} // namespace platform
