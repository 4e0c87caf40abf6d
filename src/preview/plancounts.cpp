#include "preview/plancounts.h"

#include <QCoreApplication>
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
        return QCoreApplication::translate("PlanCounts", "No files selected");
    const bool done = stage == PlanStage::Done;

    // Each count picks the text for one or for many, so that the English texts read right
    // without a translation; a translation gives each every plural form of its language.
    QStringList parts;
    const auto add = [&](PlanKind kind, const char *one, const char *many) {
        const int n = static_cast<int>(counts.count(kind));
        if (n > 0)
            parts << QCoreApplication::translate("PlanCounts", n == 1 ? one : many, nullptr, n);
    };
    add(PlanKind::Renamed, QT_TRANSLATE_N_NOOP("PlanCounts", "%Ln renamed"),
        QT_TRANSLATE_N_NOOP("PlanCounts", "%Ln renamed"));
    add(PlanKind::Moved, QT_TRANSLATE_N_NOOP("PlanCounts", "%Ln moved"),
        QT_TRANSLATE_N_NOOP("PlanCounts", "%Ln moved"));
    add(PlanKind::NumberRaised, QT_TRANSLATE_N_NOOP("PlanCounts", "%Ln number raised"),
        QT_TRANSLATE_N_NOOP("PlanCounts", "%Ln numbers raised"));
    if (done)
        add(PlanKind::Replaces, QT_TRANSLATE_N_NOOP("PlanCounts", "%Ln replaced another file"),
            QT_TRANSLATE_N_NOOP("PlanCounts", "%Ln replaced other files"));
    else
        add(PlanKind::Replaces, QT_TRANSLATE_N_NOOP("PlanCounts", "%Ln replaces another file"),
            QT_TRANSLATE_N_NOOP("PlanCounts", "%Ln replace other files"));
    add(PlanKind::NotRenamed, QT_TRANSLATE_N_NOOP("PlanCounts", "%Ln not renamed"),
        QT_TRANSLATE_N_NOOP("PlanCounts", "%Ln not renamed"));
    add(PlanKind::Unchanged, QT_TRANSLATE_N_NOOP("PlanCounts", "%Ln unchanged"),
        QT_TRANSLATE_N_NOOP("PlanCounts", "%Ln unchanged"));

    const int files = static_cast<int>(counts.files);
    return (files == 1 ? QCoreApplication::translate("PlanCounts", "%Ln file", nullptr, files)
                       : QCoreApplication::translate("PlanCounts", "%Ln files", nullptr, files))
        + u": " + parts.join(QStringLiteral(", "));
}

QString countsLine(const QList<RenameOutcome> &outcomes, PlanStage stage)
{
    return countsLine(planCounts(outcomes), stage);
}
