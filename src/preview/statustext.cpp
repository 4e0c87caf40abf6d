#include "preview/statustext.h"

#include "platform/files/pathname.h"
#include "preview/outcometext.h"

#include <QCoreApplication>
#include <QLocale>

#include <utility>
#include <vector>

QString selectionLine(qsizetype selectedCount, qsizetype totalCount, const QString &firstNewName,
                      const QString &lastNewName)
{
    const QLocale locale = QLocale::system();
    QString line = QCoreApplication::translate("StatusText", "%1 of %2 selected")
                       .arg(locale.toString(selectedCount), locale.toString(totalCount));
    if (selectedCount <= 0 || firstNewName.isEmpty())
        return line;
    line += QStringLiteral(" - ");
    if (selectedCount > 1 && !lastNewName.isEmpty()) {
        return line
            + QCoreApplication::translate("StatusText", "%1 to %2")
                  .arg(platform::displayName(firstNewName), platform::displayName(lastNewName));
    }
    return line + platform::displayName(firstNewName);
}

QString resultLine(const QList<RenameOutcome> &outcomes, qsizetype alsoRenamed,
                   const QString &targetFolderShown)
{
    const QLocale locale = QLocale::system();
    qsizetype renamed = alsoRenamed;
    qsizetype moved = 0;
    QString movedTo = targetFolderShown;
    qsizetype unchanged = 0;
    qsizetype replaced = 0;
    qsizetype notRenamed = 0;
    // Reasons in the order they first occur; batches have few distinct reasons.
    std::vector<std::pair<QString, qsizetype>> reasons;
    for (const RenameOutcome &outcome : outcomes) {
        switch (outcome.status) {
        case RenameStatus::Renamed:
            // Wherever else it is counted, a file that left the folder shown is told as moved,
            // as its row in the preview tells it.
            if (outcome.moved) {
                ++moved;
                if (movedTo.isEmpty())
                    movedTo = outcome.folder;
            } else {
                ++renamed;
            }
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

    // Each count picks the text for one or for many where English tells them apart, so that
    // the English texts read right without a translation.
    const auto asInt = [](qsizetype n) { return static_cast<int>(n); };
    // A file already in the target folder is only renamed: a batch that moves may tell both.
    QStringList done;
    if (renamed > 0 || moved == 0)
        done << QCoreApplication::translate("StatusText", "%Ln renamed", nullptr, asInt(renamed));
    if (moved > 0) {
        done << QCoreApplication::translate("StatusText", "%Ln moved to %1", nullptr, asInt(moved))
                    .arg(platform::displayName(movedTo));
    }
    QString line = done.join(QStringLiteral(", "));
    if (notRenamed > 0) {
        QStringList why;
        for (const auto &[reason, count] : reasons)
            why << (reasons.size() == 1 ? reason : locale.toString(count) + u' ' + reason);
        line += u", "
            + QCoreApplication::translate("StatusText", "%Ln not renamed (%1)", nullptr,
                                          asInt(notRenamed))
                  .arg(why.join(QStringLiteral(", ")));
    }
    if (unchanged > 0)
        line += u", "
            + QCoreApplication::translate("StatusText", "%Ln unchanged", nullptr, asInt(unchanged));
    if (replaced > 0) {
        const int n = asInt(replaced);
        line += u", "
            + (n == 1 ? QCoreApplication::translate("StatusText", "%Ln other file replaced",
                                                    nullptr, n)
                      : QCoreApplication::translate("StatusText", "%Ln other files replaced",
                                                    nullptr, n));
    }
    return line;
}

QString resultDetails(const QStringList &names, const QList<RenameOutcome> &outcomes, int maxLines)
{
    QStringList lines;
    qsizetype more = 0;
    for (qsizetype i = 0; i < outcomes.size(); ++i) {
        // Past the lines shown the files are only counted.
        if (lines.size() >= maxLines) {
            more += leftAlone(outcomes[i]) ? 1 : 0;
            continue;
        }
        const QString reason = notRenamedReason(outcomes[i]);
        if (reason.isEmpty())
            continue;
        const QString name = i < names.size() ? platform::displayName(names[i]) : QString();
        lines << name + u": " + reason;
    }
    if (more > 0) {
        const int n = static_cast<int>(more);
        lines << QCoreApplication::translate("StatusText", "and %Ln more", nullptr, n);
    }
    return lines.join(u'\n');
}
