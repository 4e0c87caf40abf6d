#include "preview/outcometext.h"

#include "platform/files/pathname.h"
#include "rename/renameoptions.h"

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

// The reason a file was left alone, in a sentence and in the status line's few words, still to
// be translated; both null for a file that was renamed or kept its name, and for a refusal that
// only the file system's own text can tell.
struct Reason
{
    const char *sentence = nullptr;
    const char *brief = nullptr;
};

Reason fixedReason(RenameStatus status)
{
    switch (status) {
    case RenameStatus::Renamed:
    case RenameStatus::SameName:
    case RenameStatus::FileSystemRefused:
        break;
    case RenameStatus::NameTakenByBatch:
        return {QT_TRANSLATE_NOOP("Outcome", "the name is taken by another file of the batch"),
                QT_TRANSLATE_NOOP("Outcome", "name taken")};
    case RenameStatus::StubLeavesFolder:
        return {QT_TRANSLATE_NOOP("Outcome", "the name holds \"/\""),
                QT_TRANSLATE_NOOP("Outcome", "name holds \"/\"")};
    case RenameStatus::NameTooLong:
        return {QT_TRANSLATE_NOOP("Outcome", "the name is too long"),
                QT_TRANSLATE_NOOP("Outcome", "name too long")};
    case RenameStatus::NumbersUsedUp:
        return {QT_TRANSLATE_NOOP("Outcome", "the numbers are used up"),
                QT_TRANSLATE_NOOP("Outcome", "numbers used up")};
    case RenameStatus::SourceGone:
        return {QT_TRANSLATE_NOOP("Outcome", "the file is gone"),
                QT_TRANSLATE_NOOP("Outcome", "file gone")};
    case RenameStatus::TargetFolderMissing:
        return {QT_TRANSLATE_NOOP("Outcome", "the target folder is missing"),
                QT_TRANSLATE_NOOP("Outcome", "target folder missing")};
    case RenameStatus::NoPermission:
        return {QT_TRANSLATE_NOOP("Outcome", "no permission"),
                QT_TRANSLATE_NOOP("Outcome", "no permission")};
    case RenameStatus::Unexpected:
        return {QT_TRANSLATE_NOOP("Outcome", "the step failed unexpectedly"),
                QT_TRANSLATE_NOOP("Outcome", "failed unexpectedly")};
    }
    return {};
}

} // namespace

bool leftAlone(const RenameOutcome &outcome)
{
    return outcome.status != RenameStatus::Renamed && outcome.status != RenameStatus::SameName;
}

QString notRenamedReason(const RenameOutcome &outcome)
{
    if (!leftAlone(outcome))
        return {};
    if (const Reason reason = fixedReason(outcome.status); reason.sentence)
        return QCoreApplication::translate("Outcome", reason.sentence);
    const QString message = outcome.error.message();
    return message.isEmpty() ? QCoreApplication::translate("Outcome", "the file system refused")
                             : message;
}

QString shortReason(const RenameOutcome &outcome)
{
    if (!leftAlone(outcome))
        return {};
    if (const Reason reason = fixedReason(outcome.status); reason.brief)
        return QCoreApplication::translate("Outcome", reason.brief);
    // The system's own text, lower-cased at the start so that it reads within the line.
    QString message = outcome.error.message();
    if (message.isEmpty())
        return QCoreApplication::translate("Outcome", "refused");
    message[0] = message[0].toLower();
    return message;
}

NumberPadding numberPadding(const RenameSettings &settings)
{
    return {settings.stub.size(), settings.digits};
}

bool numberOutgrows(const RenameOutcome &outcome, const NumberPadding &padding)
{
    const int digits = padding.digits.value_or(0);
    if (digits <= 0 || leftAlone(outcome) || padding.stubLength >= outcome.newName.size())
        return false;
    const QStringView number = QStringView(outcome.newName).mid(padding.stubLength);
    qsizetype i = number.startsWith(u'-') ? 1 : 0;
    const qsizetype first = i;
    while (i < number.size() && number[i] >= u'0' && number[i] <= u'9')
        ++i;
    return i - first > digits;
}

QString numberOutgrowsText(const NumberPadding &padding)
{
    // Counted apart: lupdate does not come back from a call in the count's place.
    const int digits = padding.digits.value_or(0);
    return QCoreApplication::translate("Outcome", "The number has more digits than the %Ln chosen",
                                       nullptr, digits);
}
