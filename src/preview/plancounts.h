#pragma once

#include "preview/outcometext.h"

#include <QList>
#include <QString>

#include <array>

// How many files of a batch are of each kind; the kinds add up to `files`. Apart from the kinds,
// how many names have a number with more digits than the `digits` chosen.
struct PlanCounts
{
    qsizetype files = 0;
    std::array<qsizetype, kPlanKindCount> byKind{};
    qsizetype numbersOutgrown = 0;
    int digits = 0;

    qsizetype count(PlanKind kind) const { return byKind[size_t(kind)]; }
    friend bool operator==(const PlanCounts &, const PlanCounts &) = default;
};

PlanCounts planCounts(const QList<RenameOutcome> &outcomes,
                      const NumberPadding &padding = NumberPadding());

// "201 numbers have more digits than the 3 chosen"; empty for none.
QString numbersOutgrownText(const PlanCounts &counts);

// The counts in one line: "40 files: 38 renamed, 2 replace other files", listing only the kinds
// that occur, in the order renamed, moved, numbers raised, replace other files, not renamed,
// unchanged; "1 file: ..." for one, "No files selected" for none. Numbers are grouped as the
// user's locale groups them. After a batch the replacements read "replaced other files". Numbers
// with more digits than chosen follow: "1,200 files: 1,200 renamed - 201 numbers have more
// digits than the 3 chosen".
QString countsLine(const PlanCounts &counts, PlanStage stage = PlanStage::Planned);
QString countsLine(const QList<RenameOutcome> &outcomes, PlanStage stage = PlanStage::Planned);
