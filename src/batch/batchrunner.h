#pragma once

#include "journal/undobatch.h"
#include "journal/undomark.h"
#include "platform/files/fileresult.h"
#include "rename/renameoptions.h"
#include "rename/renameoutcome.h"

#include <QElapsedTimer>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>

#include <memory>
#include <optional>

class BatchJournal;
class QTimer;
class RenameEngine;
struct JournalBatch;
namespace platform {
class DirectoryIndex;
}

// What a batch did, for the status line, the preview, the desktop message and the command line.
struct BatchReport
{
    RenameRequest request; // as asked for; its names are let go when the batch ends
    qsizetype total = 0; // files asked for
    qsizetype done = 0; // files the batch came to; fewer than total when it was cancelled
    // What the steps did, in request order: every step's where the batch was asked to keep them
    // all, otherwise only those that did more or less than a plain rename (100,000 outcomes are
    // 10 MB), each with its file's old name in toldNames.
    QList<RenameOutcome> outcomes;
    QStringList toldNames;
    qsizetype plainRenamed = 0; // renamed in place, under the planned number, not kept above
    bool journaled = false; // its plan went to the journal, and so did its steps
    QString journalTrouble; // why it ran without a journal; empty when it had one
    QString failure; // what stopped it before its end where something did; empty otherwise

    bool cancelled() const { return done < total; }
    // Whether any file has a new name or folder now.
    bool changedAny() const;
};

// What an undo did.
struct UndoOutcome
{
    UndoRun run; // the batch, its report and whether the journal recorded the undo
    qsizetype total = 0; // files of the batch to look at
    qsizetype done = 0;
    QString failure; // what stopped it before its end where something did; empty otherwise
    bool cancelled() const { return done < total; }
};

// Runs batches and their undo without a window: a rename batch as asked for (its plan, the
// journal's record of it before the first file is touched, one step per file, the journal's end),
// or the undo of a batch of the journal, one file per step. Steps run right away for a moment;
// a job that is not done by then goes on in slices from the event loop, each a few milliseconds
// long, so that a window stays painted and can take Cancel. Progress, each file's outcome and the
// end are told by signal; nothing is shown. One job runs at a time.
//
// Used on one thread, which runs an event loop for a job longer than the moment.
class BatchRunner : public QObject
{
    Q_OBJECT
public:
    // Renames through `index`, which it keeps current, and records in `journal`.
    BatchRunner(platform::DirectoryIndex &index, BatchJournal &journal, QObject *parent = nullptr);
    ~BatchRunner() override;

    // How long a job runs right away before it goes on from the event loop, in milliseconds; -1
    // runs every job to its end right away (a caller without an event loop).
    void setQuietTime(qint64 ms);
    // How long a job runs before it is told to be a long one (runningLong), in milliseconds.
    void setLongTime(qint64 ms);
    // How long each slice from the event loop runs, in milliseconds; a slice takes at least one
    // step. The 15 it starts with are short enough for a window to paint at a steady pace
    // between slices and long enough that the trip through the event loop costs little.
    void setSliceTime(qint64 ms);

    bool isRunning() const;

    // A rename batch, in two calls, so that the caller can ask between them what to do when the
    // journal cannot take the batch. prepare takes the files' identities, plans the batch and
    // writes the plan to the journal durably; nothing is renamed yet. It answers the journal's
    // result: on failure the batch would have no undo, and the caller either starts it anyway or
    // drops it. `keepEvery` keeps every step's outcome in the report (for a preview).
    platform::FileResult prepare(const RenameRequest &request, bool keepEvery = false);
    void start();
    void drop();

    // The undo of the newest batch that has something left to undo (undoNewestBatch's choice),
    // or of `batch` (an interrupted one the user chose to undo). False when there is none to
    // undo; the journal's refusal() then says why, where it refused one.
    bool startUndo();
    void startUndo(const JournalBatch &batch);

    // Renames one file outside any batch, unrecorded, as a batch's step would (see
    // RenameEngine::renameFile); no job may be running.
    RenameOutcome renameOne(const RenameSettings &settings, const QString &folder,
                            const QString &name, qint32 &number);

public slots:
    // Stops the running job before its next file; its end is told as usual.
    void cancel();

signals:
    // The job has run for the long time and goes on: a window shows its progress from now on.
    void runningLong(qsizetype total);
    void progress(qsizetype done, qsizetype total);
    // One file of a rename batch, `place` its place in the request.
    void fileRenamed(qsizetype place, const RenameOutcome &outcome);
    void batchFinished(const BatchReport &report);
    void undoFinished(const UndoOutcome &outcome);

private:
    struct Job;
    struct RenameJob;
    struct UndoJob;
    void begin(std::unique_ptr<Job> job);
    void runSlice();
    void tellProgress();
    bool runSteps(qint64 forMs, bool atLeastOne);
    void finishJob();

    platform::DirectoryIndex &m_index;
    BatchJournal &m_journal;
    std::unique_ptr<RenameEngine> m_engine;
    std::unique_ptr<Job> m_job;
    std::unique_ptr<Job> m_prepared;
    QTimer *m_slices = nullptr;
    qint64 m_quietMs = 50;
    qint64 m_longMs = 300;
    qint64 m_sliceMs = 15;
    QElapsedTimer m_clock; // since the job's start
    bool m_toldLong = false;
    bool m_cancel = false;
};
