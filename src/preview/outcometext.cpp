#include "preview/outcometext.h"

#include "platform/files/pathname.h"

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
        return QStringLiteral("Unchanged (already has this name)");
    default:
        return QStringLiteral("Not renamed: ") + notRenamedReason(outcome);
    }

    QStringList parts;
    if (!outcome.replaced.isEmpty()) {
        const QString verb
            = stage == PlanStage::Done ? QStringLiteral("Replaced") : QStringLiteral("Replaces");
        parts << QStringLiteral("%1 \"%2\" permanently")
                     .arg(verb, platform::displayName(outcome.replaced));
    }
    if (outcome.moved) {
        const QString folder = folderShown.isEmpty() ? outcome.folder : folderShown;
        parts << QStringLiteral("Moved to ") + platform::displayName(folder);
    }
    if (outcome.numberRaised) {
        parts << QStringLiteral("Number raised from %1 (taken)")
                     .arg(QLocale::system().toString(outcome.raisedFrom));
    }
    if (parts.isEmpty())
        return QStringLiteral("Renamed");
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
        return {QStringLiteral("the name is taken by another file of the batch"),
                QStringLiteral("name taken")};
    case RenameStatus::StubLeavesFolder:
        return {QStringLiteral("the name holds \"/\""), QStringLiteral("name holds \"/\"")};
    case RenameStatus::NameTooLong:
        return {QStringLiteral("the name is too long"), QStringLiteral("name too long")};
    case RenameStatus::NumbersUsedUp:
        return {QStringLiteral("the numbers are used up"), QStringLiteral("numbers used up")};
    case RenameStatus::SourceGone:
        return {QStringLiteral("the file is gone"), QStringLiteral("file gone")};
    case RenameStatus::TargetFolderMissing:
        return {QStringLiteral("the target folder is missing"),
                QStringLiteral("target folder missing")};
    case RenameStatus::NoPermission:
        return {QStringLiteral("no permission"), QStringLiteral("no permission")};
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
    return message.isEmpty() ? QStringLiteral("the file system refused") : message;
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
        return QStringLiteral("refused");
    message[0] = message[0].toLower();
    return message;
}
