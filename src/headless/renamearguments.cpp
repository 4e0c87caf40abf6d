#include "headless/renamearguments.h"

#include "platform/runtime/conversions.h"

#include <QCoreApplication>

#include <limits>

namespace {

// A decimal integer: an optional sign and ASCII digits, nothing else (no blanks, no "0x"), from
// `low` to `high`.
std::optional<qint64> decimal(const QString &text, qint64 low, qint64 high)
{
    qsizetype start = text.startsWith(u'-') || text.startsWith(u'+') ? 1 : 0;
    if (start == text.size())
        return std::nullopt;
    for (qsizetype i = start; i < text.size(); ++i) {
        if (text[i] < u'0' || text[i] > u'9')
            return std::nullopt;
    }
    bool ok = false;
    const qint64 value = text.toLongLong(&ok, 10);
    if (!ok || value < low || value > high)
        return std::nullopt;
    return value;
}

} // namespace

bool isRenameCommand(const QStringList &arguments)
{
    if (arguments.isEmpty())
        return false;
    const QString &first = arguments.constFirst();
    return first == u"--rename" || first.startsWith(u"--rename=");
}

ParsedRenameArguments parseRenameArguments(const QStringList &arguments)
{
    const auto fail = [](const QString &error) { return ParsedRenameArguments{{}, error}; };
    if (!isRenameCommand(arguments))
        return fail(QCoreApplication::translate("RenameCommand", "--rename must come first"));

    RenameArguments read;
    bool options = true;
    for (qsizetype i = 0; i < arguments.size(); ++i) {
        const QString &argument = arguments.at(i);
        if (!options || argument.size() < 2 || !argument.startsWith(u'-')) {
            read.items.append(argument);
            continue;
        }
        if (argument == u"--") {
            options = false;
            continue;
        }
        const qsizetype equals = argument.indexOf(u'=');
        const QString option = equals < 0 ? argument : argument.left(equals);
        if (option == u"--dry-run") {
            if (equals >= 0)
                return fail(
                    QCoreApplication::translate("RenameCommand", "%1 takes no value").arg(option));
            read.dryRun = true;
            continue;
        }
        const bool known = option == u"--rename" || option == u"--next" || option == u"--increment"
            || option == u"--digits" || option == u"--policy" || option == u"--move-to";
        if (!known)
            return fail(
                QCoreApplication::translate("RenameCommand", "unknown option %1").arg(option));
        QString value;
        if (equals >= 0) {
            value = argument.mid(equals + 1);
        } else if (i + 1 < arguments.size()) {
            value = arguments.at(++i);
        } else {
            return fail(
                QCoreApplication::translate("RenameCommand", "%1 needs a value").arg(option));
        }

        if (option == u"--rename") {
            read.name = value;
        } else if (option == u"--next" || option == u"--increment") {
            const std::optional<qint64> number = decimal(value, std::numeric_limits<qint32>::min(),
                                                         std::numeric_limits<qint32>::max());
            if (!number) {
                return fail(
                    QCoreApplication::translate("RenameCommand",
                                                "%1 takes a whole number from %2 to %3, not \"%4\"")
                        .arg(option)
                        .arg(std::numeric_limits<qint32>::min())
                        .arg(std::numeric_limits<qint32>::max())
                        .arg(value));
            }
            (option == u"--next" ? read.next : read.increment) = qint32(*number);
        } else if (option == u"--digits") {
            const std::optional<qint64> number = decimal(value, 0, 255);
            if (!number) {
                return fail(
                    QCoreApplication::translate("RenameCommand",
                                                "%1 takes a whole number from %2 to %3, not \"%4\"")
                        .arg(option)
                        .arg(0)
                        .arg(255)
                        .arg(value));
            }
            read.digits = int(*number);
        } else if (option == u"--policy") {
            if (value == u"overwrite")
                read.policy = DuplicatePolicy::OverwriteExisting;
            else if (value == u"next")
                read.policy = DuplicatePolicy::NextAvailable;
            else if (value == u"highest")
                read.policy = DuplicatePolicy::FindHighestFree;
            else
                return fail(
                    QCoreApplication::translate(
                        "RenameCommand", "--policy takes overwrite, next or highest, not \"%1\"")
                        .arg(value));
        } else {
            if (value.isEmpty())
                return fail(
                    QCoreApplication::translate("RenameCommand", "--move-to needs a folder"));
            read.moveTo = value;
        }
    }
    // The window's rule: blanks belong to a name, but a name of blanks alone is none.
    if (platform::Trim(read.name).isEmpty())
        return fail(QCoreApplication::translate("frmRename",
                                                "You haven't specified a new name for the files."));
    if (read.items.isEmpty())
        return fail(QCoreApplication::translate("RenameCommand", "no file or folder is named"));
    return {std::move(read), {}};
}

QString renameSynopsis()
{
    return QCoreApplication::translate(
        "RenameCommand",
        "Usage: varnoke --rename NAME [--next N] [--increment N] [--digits N]\n"
        "           [--policy overwrite|next|highest] [--move-to DIR] [--dry-run]\n"
        "           [--] FOLDER | FILE...\n"
        "Try varnoke --help for more.\n");
}
