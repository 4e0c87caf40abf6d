// The journal reader on any text in a batch file: it reads a batch or sets the file aside as
// damaged, and the listing's summary agrees with the batch it loads.
#include "fuzzsupport.h"

#include "journal/batchjournal.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

namespace {

QTemporaryDir *scratch = nullptr;

QString batchPath()
{
    return scratch->filePath(QStringLiteral("batch-0000000001.journal"));
}

// Owner-only, as the journal writes its files: under a umask of 002 (Debian 13's for a user with
// a group of their own) the file would be group-writable, and the reader would leave it alone
// before reading a byte of it, so the fuzzer would reach nothing else.
void writeBatch(QByteArrayView text)
{
    QFile file(batchPath());
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate,
                   QFileDevice::ReadOwner | QFileDevice::WriteOwner)
        || file.write(text.data(), text.size()) != text.size())
        fuzz::fail("the batch file can be written");
}

void emptyScratch()
{
    QDir dir(scratch->path());
    for (const QString &name : dir.entryList(QDir::Files | QDir::Hidden | QDir::System))
        dir.remove(name);
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    fuzz::silenceMessages();
    scratch = new QTemporaryDir; // lives as long as the process
    if (!scratch->isValid())
        fuzz::fail("a scratch folder can be made");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArrayView text = fuzz::bytes(data, size);

    writeBatch(text);
    BatchJournal journal(scratch->path());
    const QList<JournalBatch> listed = journal.batches();
    if (listed.isEmpty()) // set aside as damaged: loading it must not read a batch either
        writeBatch(text);
    const std::optional<JournalBatch> loaded = journal.load(batchPath());
    emptyScratch();

    if (!loaded)
        return 0;
    fuzz::check(listed.size() == 1, "a batch that loads is listed");
    const JournalBatch &summary = listed.front();
    fuzz::check(loaded->plan.size() == loaded->planned, "a loaded batch holds its whole plan");
    fuzz::check(loaded->records.size() == loaded->done, "every step is a record");
    fuzz::check(summary.planned == loaded->planned && summary.done == loaded->done
                    && summary.state == loaded->state && summary.undone == loaded->undone
                    && summary.kept == loaded->kept && summary.started == loaded->started,
                "the listing's summary is the loaded batch's");
    for (const JournalRecord &record : loaded->records)
        fuzz::check(record.index >= 0 && record.index < loaded->planned,
                    "a record names a planned file");
    return 0;
}
