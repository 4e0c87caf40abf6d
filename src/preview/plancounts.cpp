#include "preview/plancounts.h"

#include <QCoreApplication>
#include <QLocale>
#include <QStringList>

PlanCounts planCounts(const QList<RenameOutcome> &outcomes, const NumberPadding &padding)
{
    PlanCounts counts;
    counts.files = outcomes.size();
    counts.digits = padding.digits.value_or(0);
    for (const RenameOutcome &outcome : outcomes) {
        ++counts.byKind[size_t(planKind(outcome))];
        if (numberOutgrows(outcome, padding))
            ++counts.numbersOutgrown;
    }
    return counts;
}

QString numbersOutgrownText(const PlanCounts &counts)
{
    const int n = static_cast<int>(counts.numbersOutgrown);
    if (n <= 0)
        return {};
    // Each count picks the text for one or for many, so that the English texts read right
    // without a translation.
    return (n == 1 ? QCoreApplication::translate(
                "PlanCounts", "%Ln number has more digits than the %1 chosen", nullptr, n)
                   : QCoreApplication::translate(
                       "PlanCounts", "%Ln numbers have more digits than the %1 chosen", nullptr, n))
        .arg(QLocale::system().toString(counts.digits));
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
    QString line
        = (files == 1 ? QCoreApplication::translate("PlanCounts", "%Ln file", nullptr, files)
                      : QCoreApplication::translate("PlanCounts", "%Ln files", nullptr, files))
        + u": " + parts.join(QStringLiteral(", "));
    if (counts.numbersOutgrown > 0)
        line += QStringLiteral(" - ") + numbersOutgrownText(counts);
    return line;
}

QString countsLine(const QList<RenameOutcome> &outcomes, PlanStage stage)
{
    return countsLine(planCounts(outcomes), stage);
}
