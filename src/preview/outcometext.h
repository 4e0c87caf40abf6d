#pragma once

#include "rename/renameoutcome.h"

#include <QString>

#include <optional>

struct RenameSettings;

// The kind of a file's outcome as the preview counts it. Every outcome is of exactly one kind,
// so the counts of a batch add up to its files: a file that replaces another is counted there
// whatever else happens to it, then a raised number, then a move.
enum class PlanKind : quint8 {
    Renamed,
    Moved,
    NumberRaised,
    Replaces,
    NotRenamed,
    Unchanged,
};
constexpr int kPlanKindCount = 6;

PlanKind planKind(const RenameOutcome &outcome);

// Whether the texts speak of a batch still to run or of one that ran. Only the permanent
// replacement changes its tense ("Replaces" before, "Replaced" after); everything else reads
// the same both ways.
enum class PlanStage : quint8 { Planned, Done };

// What happens to the file, in plain words: "Renamed"; "Moved to <folder>"; "Number raised
// from 7 (taken)"; "Replaces \"X\" permanently"; "Not renamed: <reason>"; "Unchanged (already
// has this name)". Several of the first four join with "; ", the replacement first. A move
// names `folderShown`, or the outcome's own folder when that is empty. Names and folders show
// bytes that are not UTF-8 as the replacement mark.
QString whatHappens(const RenameOutcome &outcome, const QString &folderShown = QString(),
                    PlanStage stage = PlanStage::Planned);

// Whether the file was left alone: neither renamed nor already under its new name.
bool leftAlone(const RenameOutcome &outcome);

// Why a file was not renamed, as the end of a sentence ("the name is too long"); for a refusal
// of the file system, the system's own text. Empty for a file that was renamed or unchanged.
QString notRenamedReason(const RenameOutcome &outcome);

// The same reason in a few words for the status line ("name too long", "file gone").
QString shortReason(const RenameOutcome &outcome);

// How a batch writes the numbers of its new names: after a stub of `stubLength` characters, at
// least `digits` digits with zeros on the left, more where the number needs them; no `digits`
// (or none above 0) for plain decimal.
struct NumberPadding
{
    qsizetype stubLength = 0;
    std::optional<int> digits;
};

NumberPadding numberPadding(const RenameSettings &settings);

// Whether the file has or gets a name whose number has more digits than the padding chose
// ("Holiday1000.JPG" under 3 digits): a name longer than the rest of its series, which sorts
// apart from it. Digits are counted in the name as the engine writes them (the stub, a minus
// sign, the digits, then "." and the extension or nothing), so an extension that reads as part
// of a number ("1000.E3") counts for nothing. Never for padding without digits, nor for a file
// left alone.
bool numberOutgrows(const RenameOutcome &outcome, const NumberPadding &padding);

// "The number has more digits than the 3 chosen", for such a file.
QString numberOutgrowsText(const NumberPadding &padding);
