#pragma once

#include <QString>

#include <chrono>

// Shows a message through the desktop's notification service (the freedesktop one, on the
// session bus), waiting at most a moment for it to be taken; without a session bus or a
// service nothing happens. For what a window that ends at once would otherwise leave unsaid.
void notifyDesktop(const QString &summary, const QString &body);

// The batch that the Undo of a message takes back: its file in the journal (BatchJournal::
// lastBatch) and the process that ran it, which tell it from a batch that got the same file
// name after the journal was emptied.
struct OfferedBatch
{
    QString journalDirectory;
    QString path;
    qint64 pid = 0;
};

// How long the program stays for the Undo of its message once its window is gone. The undo is
// for the moment the user sees what the batch did; later, Undo Last Batch and --undo are there,
// and a service that keeps its messages (a message list, a history) keeps no process for hours.
inline constexpr std::chrono::milliseconds kUndoOfferTime = std::chrono::minutes(5);

// Shows the message with an Undo button for `batch`, where the desktop's notification service
// shows buttons (its capabilities list "actions"); false, and nothing shown, where it does not,
// or where there is no bus or no service. Only this process hears the button: it is answered
// while the program runs, and awaitUndoOffers keeps it running until the offer is over. Undo
// takes back this batch and no other: where a newer batch has come since, or this one is
// undone or gone, nothing is touched. Either way a second message, without buttons, tells what
// came of it.
bool offerUndo(const QString &summary, const QString &body, const OfferedBatch &batch,
               std::chrono::milliseconds wait = kUndoOfferTime);

// Returns once every offer made is over: its Undo chosen and answered, its message closed by
// the user or the service, or its time up (the message is then taken away, so that no button
// is left that nothing answers). At once when there is none.
void awaitUndoOffers();
