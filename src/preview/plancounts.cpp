#include "preview/plancounts.h"

#include <QLocale>
#include <QStringList>

PlanCounts planCounts(const QList<RenameOutcome> &outcomes)
{
    PlanCounts counts;
    counts.files = outcomes.size();
    for (const RenameOutcome &outcome : outcomes)
        ++counts.byKind[size_t(planKind(outcome))];
    return counts;
}

QString countsLine(const PlanCounts &counts, PlanStage stage)
{
    if (counts.files == 0)
        return QStringLiteral("No files selected");
    const QLocale locale = QLocale::system();
    const bool done = stage == PlanStage::Done;

    QStringList parts;
    const auto add = [&](PlanKind kind, const QString &one, const QString &many) {
        const qsizetype n = counts.count(kind);
        if (n > 0)
            parts << locale.toString(n) + u' ' + (n == 1 ? one : many);
    };
    add(PlanKind::Renamed, QStringLiteral("renamed"), QStringLiteral("renamed"));
    add(PlanKind::Moved, QStringLiteral("moved"), QStringLiteral("moved"));
    add(PlanKind::NumberRaised, QStringLiteral("number raised"), QStringLiteral("numbers raised"));
    if (done)
        add(PlanKind::Replaces, QStringLiteral("replaced another file"),
            QStringLiteral("replaced other files"));
    else
        add(PlanKind::Replaces, QStringLiteral("replaces another file"),
            QStringLiteral("replace other files"));
    add(PlanKind::NotRenamed, QStringLiteral("not renamed"), QStringLiteral("not renamed"));
    add(PlanKind::Unchanged, QStringLiteral("unchanged"), QStringLiteral("unchanged"));

    const QString files
        = counts.files == 1 ? QStringLiteral("1 file") : locale.toString(counts.files) + u" files";
    return files + u": " + parts.join(QStringLiteral(", "));
}

QString countsLine(const QList<RenameOutcome> &outcomes, PlanStage stage)
{
    return countsLine(planCounts(outcomes), stage);
}
