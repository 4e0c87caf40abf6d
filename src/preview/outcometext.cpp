#include "preview/outcometext.h"

#include "platform/files/pathname.h"

#include <QCoreApplication>
#include <QLocale>
#include <QStringList>

PlanKind planKind(const RenameOutcome &outcome)
{
    switch (outcome.status) {
    case RenameStatus::Renamed:
        if (!outcome.replaced.isEmpty())
            return PlanKind::Replaces;
        if (outcome.numberRaised)
            return PlanKind::NumberRaised;
        return outcome.moved ? PlanKind::Moved : PlanKind::Renamed;
    case RenameStatus::SameName:
        return PlanKind::Unchanged;
    default:
        return PlanKind::NotRenamed;
    }
}

QString whatHappens(const RenameOutcome &outcome, const QString &folderShown, PlanStage stage)
{
    switch (outcome.status) {
    case RenameStatus::Renamed:
        break;
    case RenameStatus::SameName:
        return QCoreApplication::translate("Outcome", "Unchanged (already has this name)");
    default:
        return QCoreApplication::translate("Outcome", "Not renamed: %1")
            .arg(notRenamedReason(outcome));
    }

    QStringList parts;
    if (!outcome.replaced.isEmpty()) {
        const QString replaced = platform::displayName(outcome.replaced);
        parts << (stage == PlanStage::Done
                      ? QCoreApplication::translate("Outcome", "Replaced \"%1\" permanently")
                      : QCoreApplication::translate("Outcome", "Replaces \"%1\" permanently"))
                     .arg(replaced);
    }
    if (outcome.moved) {
        const QString folder = folderShown.isEmpty() ? outcome.folder : folderShown;
        parts << QCoreApplication::translate("Outcome", "Moved to %1")
                     .arg(platform::displayName(folder));
    }
    if (outcome.numberRaised) {
        parts << QCoreApplication::translate("Outcome", "Number raised from %1 (taken)")
                     .arg(QLocale::system().toString(outcome.raisedFrom));
    }
    if (parts.isEmpty())
        return QCoreApplication::translate("Outcome", "Renamed");
    // Later parts continue the sentence of the first.
    for (qsizetype i = 1; i < parts.size(); ++i)
        parts[i][0] = parts[i][0].toLower();
    return parts.join(QStringLiteral("; "));
}

namespace {

// The reason a file was left alone, in a sentence and in the status line's few words; both
// empty for a file that was renamed or kept its name, and for a refusal that only the file
// system's own text can tell.
struct Reason
{
    QString sentence;
    QString brief;
};

Reason fixedReason(RenameStatus status)
{
    switch (status) {
    case RenameStatus::Renamed:
    case RenameStatus::SameName:
    case RenameStatus::FileSystemRefused:
        break;
    case RenameStatus::NameTakenByBatch:
        return {QCoreApplication::translate("Outcome",
                                            "the name is taken by another file of the batch"),
                QCoreApplication::translate("Outcome", "name taken")};
    case RenameStatus::StubLeavesFolder:
        return {QCoreApplication::translate("Outcome", "the name holds \"/\""),
                QCoreApplication::translate("Outcome", "name holds \"/\"")};
    case RenameStatus::NameTooLong:
        return {QCoreApplication::translate("Outcome", "the name is too long"),
                QCoreApplication::translate("Outcome", "name too long")};
    case RenameStatus::NumbersUsedUp:
        return {QCoreApplication::translate("Outcome", "the numbers are used up"),
                QCoreApplication::translate("Outcome", "numbers used up")};
    case RenameStatus::SourceGone:
        return {QCoreApplication::translate("Outcome", "the file is gone"),
                QCoreApplication::translate("Outcome", "file gone")};
    case RenameStatus::TargetFolderMissing:
        return {QCoreApplication::translate("Outcome", "the target folder is missing"),
                QCoreApplication::translate("Outcome", "target folder missing")};
    case RenameStatus::NoPermission:
        return {QCoreApplication::translate("Outcome", "no permission"),
                QCoreApplication::translate("Outcome", "no permission")};
    }
    return {};
}

bool leftAlone(const RenameOutcome &outcome)
{
    return outcome.status != RenameStatus::Renamed && outcome.status != RenameStatus::SameName;
}

} // namespace

QString notRenamedReason(const RenameOutcome &outcome)
{
    if (!leftAlone(outcome))
        return {};
    if (const Reason reason = fixedReason(outcome.status); !reason.sentence.isEmpty())
        return reason.sentence;
    const QString message = outcome.error.message();
    return message.isEmpty() ? QCoreApplication::translate("Outcome", "the file system refused")
                             : message;
}

QString shortReason(const RenameOutcome &outcome)
{
    if (!leftAlone(outcome))
        return {};
    if (const Reason reason = fixedReason(outcome.status); !reason.brief.isEmpty())
        return reason.brief;
    // The system's own text, lower-cased at the start so that it reads within the line.
    QString message = outcome.error.message();
    if (message.isEmpty())
        return QCoreApplication::translate("Outcome", "refused");
    message[0] = message[0].toLower();
    return message;
}
