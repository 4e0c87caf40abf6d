#include "preview/statustext.h"

#include "platform/files/pathname.h"
#include "preview/outcometext.h"

#include <QLocale>

#include <utility>
#include <vector>

QString selectionLine(qsizetype selectedCount, qsizetype totalCount, const QString &firstNewName,
                      const QString &lastNewName)
{
    const QLocale locale = QLocale::system();
    QString line = QStringLiteral("%1 of %2 selected")
                       .arg(locale.toString(selectedCount), locale.toString(totalCount));
    if (selectedCount <= 0 || firstNewName.isEmpty())
        return line;
    line += QStringLiteral(" - ") + platform::displayName(firstNewName);
    if (selectedCount > 1 && !lastNewName.isEmpty())
        line += QStringLiteral(" to ") + platform::displayName(lastNewName);
    return line;
}

QString resultLine(const QList<RenameOutcome> &outcomes, qsizetype alsoRenamed)
{
    const QLocale locale = QLocale::system();
    qsizetype renamed = alsoRenamed;
    qsizetype unchanged = 0;
    qsizetype replaced = 0;
    qsizetype notRenamed = 0;
    // Reasons in the order they first occur; batches have few distinct reasons.
    std::vector<std::pair<QString, qsizetype>> reasons;
    for (const RenameOutcome &outcome : outcomes) {
        switch (outcome.status) {
        case RenameStatus::Renamed:
            ++renamed;
            if (!outcome.replaced.isEmpty())
                ++replaced;
            continue;
        case RenameStatus::SameName:
            ++unchanged;
            continue;
        default:
            break;
        }
        ++notRenamed;
        const QString reason = shortReason(outcome);
        auto it = reasons.begin();
        while (it != reasons.end() && it->first != reason)
            ++it;
        if (it == reasons.end())
            reasons.emplace_back(reason, 1);
        else
            ++it->second;
    }

    QString line = locale.toString(renamed) + QStringLiteral(" renamed");
    if (notRenamed > 0) {
        QStringList why;
        for (const auto &[reason, count] : reasons)
            why << (reasons.size() == 1 ? reason : locale.toString(count) + u' ' + reason);
        line += QStringLiteral(", %1 not renamed (%2)")
                    .arg(locale.toString(notRenamed), why.join(QStringLiteral(", ")));
    }
    if (unchanged > 0)
        line += QStringLiteral(", %1 unchanged").arg(locale.toString(unchanged));
    if (replaced > 0) {
        line += u", " + locale.toString(replaced)
            + (replaced == 1 ? QStringLiteral(" other file replaced")
                             : QStringLiteral(" other files replaced"));
    }
    return line;
}

QString resultDetails(const QStringList &names, const QList<RenameOutcome> &outcomes, int maxLines)
{
    QStringList lines;
    qsizetype more = 0;
    for (qsizetype i = 0; i < outcomes.size(); ++i) {
        const QString reason = notRenamedReason(outcomes[i]);
        if (reason.isEmpty())
            continue;
        if (lines.size() >= maxLines) {
            ++more;
            continue;
        }
        const QString name = i < names.size() ? platform::displayName(names[i]) : QString();
        lines << name + u": " + reason;
    }
    if (more > 0)
        lines << QStringLiteral("and %1 more").arg(QLocale::system().toString(more));
    return lines.join(u'\n');
}
