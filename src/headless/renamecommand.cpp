#include "headless/renamecommand.h"

#include "batch/batchrunner.h"
#include "headless/itemchoice.h"
#include "headless/renamearguments.h"
#include "headless/terminaltext.h"
#include "journal/batchjournal.h"
#include "platform/files/directoryindex.h"
#include "platform/files/pathname.h"
#include "preview/outcometext.h"
#include "preview/statustext.h"
#include "rename/renameengine.h"

#include <QCoreApplication>
#include <QTextStream>

#include <algorithm>
#include <climits>
#include <optional>

namespace {

// "old -> new", or "old: why it was left".
QString outcomeLine(const QString &oldName, const RenameOutcome &outcome)
{
    if (leftAlone(outcome))
        return QStringLiteral("%1: %2").arg(terminalText(oldName), notRenamedReason(outcome));
    const QString target
        = outcome.moved ? platform::joinPath(outcome.folder, outcome.newName) : outcome.newName;
    QString line = QStringLiteral("%1 -> %2").arg(terminalText(oldName), terminalText(target));
    if (outcome.replaced.isEmpty())
        return line;
    // A file that goes for good is said on the line that takes its place; the words read the
    // same before the batch and after it, so that a dry run prints the very lines of the run.
    return QCoreApplication::translate("RenameCommand", "%1 (replacing %2 for good)")
        .arg(line, terminalText(outcome.replaced));
}

// The files a batch left and the items that chose none, summed up in one line; empty when
// nothing was left.
QString summaryLine(const QList<RenameOutcome> &outcomes, qsizetype alsoRenamed,
                    const QList<commandline::UnselectedItem> &unselected)
{
    bool anyLeft = !unselected.isEmpty();
    for (const RenameOutcome &outcome : outcomes)
        anyLeft = anyLeft || leftAlone(outcome);
    if (!anyLeft)
        return {};
    QString line = resultLine(outcomes, alsoRenamed);
    if (!unselected.isEmpty()) {
        const int count = int(std::min<qsizetype>(unselected.size(), INT_MAX));
        // Each count picks the text for one or for many, so that the English texts read right
        // without a translation.
        line += QStringLiteral("; ")
            + (count == 1 ? QCoreApplication::translate(
                   "RenameCommand", "%Ln named item not selected", nullptr, count)
                          : QCoreApplication::translate(
                              "RenameCommand", "%Ln named items not selected", nullptr, count));
    }
    return line;
}

RenameSettings settingsOf(const RenameArguments &arguments)
{
    RenameSettings settings;
    settings.stub = arguments.name;
    settings.digits = arguments.digits;
    settings.increment = arguments.increment;
    settings.policy = arguments.policy;
    // A folder named relative to where the command runs, as a shell user means it.
    if (arguments.moveTo)
        settings.moveTo = platform::GetFullPathNameA(*arguments.moveTo).value_or(*arguments.moveTo);
    return settings;
}

} // namespace

int runRenameCommand(const QStringList &arguments, QTextStream &out, QTextStream &err)
{
    const ParsedRenameArguments parsed = parseRenameArguments(arguments);
    if (!parsed.arguments) {
        err << "varnoke: " << parsed.error << '\n' << renameSynopsis();
        err.flush();
        return 2;
    }
    const RenameArguments &given = *parsed.arguments;

    const commandline::ItemChoice choice = commandline::chooseItems(given.items);
    if (!choice.found || !choice.listed) {
        const QString first = given.items.constFirst();
        err << "varnoke: " << terminalText(first) << ": "
            << (choice.found
                    ? QCoreApplication::translate("RenameCommand", "the folder cannot be listed")
                    : QCoreApplication::translate("frmRename", "no such file or folder"))
            << '\n';
        err.flush();
        return 1;
    }

    RenameRequest request;
    request.folder = choice.folder;
    request.names = choice.names;
    request.firstNumber = given.next;
    request.settings = settingsOf(given);

    // The outcomes the summing-up needs (all but plain renames, which are counted), and
    // whether the batch stopped before its end.
    QList<RenameOutcome> told;
    qsizetype plainRenamed = 0;
    bool stopped = false;
    if (given.dryRun) {
        told = RenameEngine::plan(request.settings, request.folder, request.names,
                                  request.firstNumber);
        for (qsizetype i = 0; i < told.size(); ++i)
            out << outcomeLine(request.names.at(i), told.at(i)) << '\n';
    } else if (!request.names.isEmpty()) {
        BatchJournal journal;
        // The index that chose the files, which has read their folder already.
        BatchRunner runner(platform::programIndex(), journal);
        runner.setQuietTime(-1);
        const QStringList &names = request.names;
        QObject::connect(&runner, &BatchRunner::fileRenamed,
                         [&](qsizetype place, const RenameOutcome &outcome) {
                             out << outcomeLine(names.at(place), outcome) << '\n';
                         });
        std::optional<BatchReport> report;
        QObject::connect(&runner, &BatchRunner::batchFinished,
                         [&](const BatchReport &finished) { report = finished; });
        // Nobody is there to ask whether to rename without an undo: the batch does not run.
        if (const platform::FileResult journaled = runner.prepare(request); !journaled) {
            runner.drop();
            err << "varnoke: "
                << QCoreApplication::translate(
                       "RenameCommand",
                       "nothing renamed: the journal in %1 cannot record the batch (%2)")
                       .arg(terminalText(journal.directory()),
                            journal.refusal().isEmpty() ? journaled.message() : journal.refusal())
                << '\n';
            err.flush();
            return 1;
        }
        runner.start();
        if (!report) {
            stopped = true;
        } else {
            told = std::move(report->outcomes);
            plainRenamed = report->plainRenamed;
            // The files after a step that failed beyond the engine's own outcomes are told as
            // left, so that every file has its line.
            stopped = !report->failure.isEmpty() || report->cancelled();
            for (qsizetype i = report->done; i < names.size(); ++i) {
                out << QStringLiteral("%1: %2").arg(
                    terminalText(names.at(i)),
                    QCoreApplication::translate("RenameCommand",
                                                "not renamed, the batch stopped before it"))
                    << '\n';
            }
            if (!report->failure.isEmpty())
                err << "varnoke: "
                    << QCoreApplication::translate("RenameCommand", "the batch stopped: %1")
                           .arg(report->failure)
                    << '\n';
        }
    }
    for (const commandline::UnselectedItem &item : choice.unselected) {
        out << QStringLiteral("%1: %2").arg(terminalText(item.shown),
                                            commandline::unselectedReason(item.why))
            << '\n';
    }
    out.flush();
    const QString summary = summaryLine(told, plainRenamed, choice.unselected);
    if (!summary.isEmpty())
        err << "varnoke: " << summary << '\n';
    err.flush();
    return summary.isEmpty() && !stopped ? 0 : 1;
}
