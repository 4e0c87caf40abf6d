#include "journal/batchjournal.h"
#include "journal/undobatch.h"
#include "journal/undocommand.h"
#include "platform/files/directoryindex.h"
#include "platform/files/fd.h"
#include "platform/files/pathname.h"
#include "platform/files/syscalls.h"
#include "rename/renameengine.h"
#include "support/asnobody.h"
#include "support/mountedfs.h"

#include <QDir>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <QTextStream>

#include <algorithm>
#include <dirent.h>
#include <fcntl.h>
#include <grp.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

Q_DECLARE_METATYPE(RenameSettings)

using namespace Qt::StringLiterals;
using testsupport::asNobody;

namespace {

// A name from the system's bytes, which need not be UTF-8.
QString n(const char *bytes)
{
    return platform::fromNativePath(bytes);
}

QString join(const QString &folder, const QString &name)
{
    return platform::joinPath(folder, name);
}

QString baseName(const QString &relative)
{
    return relative.mid(relative.lastIndexOf(u'/') + 1);
}

// A file holding `content`, or a folder for a path ending in "/".
void make(const QString &path, const QByteArray &content)
{
    const QByteArray bytes = platform::nativePath(path);
    if (path.endsWith(u'/')) {
        QVERIFY2(::mkdir(bytes.constData(), 0755) == 0, bytes.constData());
        return;
    }
    platform::Fd fd(::open(bytes.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644));
    QVERIFY2(fd.valid(), bytes.constData());
    QCOMPARE(::write(fd.get(), content.constData(), size_t(content.size())), content.size());
}

// A file that holds its own name.
void makeNamed(const QString &root, const QString &relative)
{
    make(join(root, relative), platform::nativePath(baseName(relative)));
}

QByteArray contentOf(const QString &path)
{
    platform::Fd fd(::open(platform::nativePath(path).constData(), O_RDONLY | O_CLOEXEC));
    QByteArray bytes(4096, '\0');
    const ssize_t got = fd.valid() ? ::read(fd.get(), bytes.data(), 4096) : -1;
    return got < 0 ? QByteArray() : bytes.first(got);
}

// Every entry below `root`, sorted: "a.jpg" for a file that holds its own name, "b.jpg <- a.jpg"
// for one that holds another, "sub/" for a folder. Read as bytes, so nothing is lost on the way.
void collect(const QString &root, const QString &relative, QStringList &entries)
{
    const QString folder = relative.isEmpty() ? root : join(root, relative);
    const platform::DirStream dir(::opendir(platform::nativePath(folder).constData()));
    QVERIFY(dir);
    while (const dirent *entry = ::readdir(dir.get())) {
        const QString name = platform::fromNativePath(entry->d_name);
        if (name == u"." || name == u"..")
            continue;
        const QString path = relative.isEmpty() ? name : relative + u'/' + name;
        struct stat st = {};
        QCOMPARE(::lstat(platform::nativePath(join(root, path)).constData(), &st), 0);
        if (S_ISDIR(st.st_mode)) {
            entries << path + u'/';
            collect(root, path, entries);
            continue;
        }
        const QString content = platform::fromNativePath(contentOf(join(root, path)));
        entries << (content == name ? path : path + u" <- " + content);
    }
}

// Removes what is below a folder by the system's bytes: QTemporaryDir leaves names behind that
// are not UTF-8.
void removeBelow(int dirFd)
{
    const int fd = ::dup(dirFd);
    DIR *stream = fd >= 0 ? ::fdopendir(fd) : nullptr;
    if (!stream)
        return;
    const platform::DirStream dir(stream);
    while (const dirent *entry = ::readdir(stream)) {
        const QByteArrayView name(entry->d_name);
        if (name == "." || name == "..")
            continue;
        if (::unlinkat(dirFd, entry->d_name, 0) == 0)
            continue;
        const platform::Fd sub(::openat(dirFd, entry->d_name, O_RDONLY | O_DIRECTORY | O_CLOEXEC));
        if (sub.valid())
            removeBelow(sub.get());
        ::unlinkat(dirFd, entry->d_name, AT_REMOVEDIR);
    }
}

struct ScratchFolder : QTemporaryDir
{
    ScratchFolder() = default;
    ScratchFolder(const ScratchFolder &) = delete;
    ScratchFolder &operator=(const ScratchFolder &) = delete;
    ~ScratchFolder()
    {
        const platform::Fd dir(
            ::open(platform::nativePath(path()).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
        if (dir.valid())
            removeBelow(dir.get());
    }
};

QStringList snapshot(const QString &root)
{
    QStringList entries;
    collect(root, QString(), entries);
    std::sort(entries.begin(), entries.end());
    return entries;
}

RenameSettings options(const QString &stub, DuplicatePolicy policy = DuplicatePolicy::NextAvailable)
{
    RenameSettings o;
    o.stub = stub;
    o.policy = policy;
    return o;
}

RenameSettings movingTo(const QString &target)
{
    RenameSettings o = options(QStringLiteral("Holiday"));
    o.moveTo = target;
    return o;
}

// A batch as the window's loop runs it: the plan, the journal's begin, one engine step per file
// recorded as it is done, and the end. `renamed` and `recorded` cut it short as a kill would:
// that many files renamed, that many of them recorded, and no end.
struct BatchRun
{
    qsizetype renamed = -1;
    qsizetype recorded = -1;
    QStringList createdAfterPlan; // by someone else, between the plan and the batch
};

void runBatch(BatchJournal &journal, const QString &folder, const QStringList &names,
              const RenameSettings &o, const BatchRun &run = {})
{
    const QList<RenameOutcome> planned = RenameEngine::plan(o, folder, names, 1);
    QVERIFY(journal.begin(journalPlan(folder, names, planned)));
    for (const QString &name : run.createdAfterPlan)
        makeNamed(folder, name);
    RenameEngine engine(platform::programIndex());
    engine.beginBatch(folder, names);
    qint32 number = 1;
    for (qsizetype i = 0; i < names.size(); ++i) {
        if (run.renamed >= 0 && i >= run.renamed)
            break;
        const RenameOutcome outcome = engine.renameFile(o, folder, names[i], number);
        if (run.recorded < 0 || i < run.recorded)
            journal.stepDone(i, outcome);
    }
    if (run.renamed < 0)
        journal.end();
}

const char *resultName(UndoItem::Result result)
{
    switch (result) {
    case UndoItem::Result::Restored:
        return "Restored";
    case UndoItem::Result::AlreadyBack:
        return "AlreadyBack";
    case UndoItem::Result::Changed:
        return "Changed";
    case UndoItem::Result::Gone:
        return "Gone";
    case UndoItem::Result::CopyDiffers:
        return "CopyDiffers";
    case UndoItem::Result::Unidentified:
        return "Unidentified";
    case UndoItem::Result::FolderChanged:
        return "FolderChanged";
    case UndoItem::Result::OldNameTaken:
        return "OldNameTaken";
    case UndoItem::Result::Failed:
        return "Failed";
    case UndoItem::Result::DeletedPermanently:
        return "DeletedPermanently";
    }
    return "";
}

// "Result old-path" for every file the undo did not bring back, old paths relative to root.
QStringList notBack(const UndoReport &report, const QString &root)
{
    QStringList items;
    for (const UndoItem &item : report.items) {
        if (!item.isBack())
            items << QLatin1String(resultName(item.result)) + u' '
                    + item.oldPath.mid(root.size() + 1);
    }
    return items;
}

enum class Meddle {
    None,
    Replace,
    Create,
    LinkOldName,
    // The file is removed and another takes its name and, as ext4 does, its inode number
    // (written into the journal, since a test cannot make the file system give a number again).
    ReusedNumber,
    ReusedNumberByLink, // the same with a symbolic link
    Edit, // the file's content changes in place
    // The file system gave the file another inode number when it was renamed, as sshfs does.
    Renumbered,
    RenumberedAndEdited,
};

// The batch file's text with the first planned file's inode number set to `inode`, and with
// `more` after its last line.
void rewriteFirstStep(const QString &path, quint64 device, quint64 inode,
                      const QByteArray &more = {})
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QList<QByteArray> lines = file.readAll().split('\n');
    file.close();
    for (QByteArray &line : lines) {
        if (!line.startsWith("p "))
            continue;
        QList<QByteArray> f = line.split(' ');
        f[3] = QByteArray::number(device);
        f[4] = QByteArray::number(inode);
        line = f.join(' ');
        break;
    }
    QByteArray text = lines.join('\n');
    text += more;
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    QCOMPARE(file.write(text), text.size());
}

// Whether the file system of `path` keeps birth times.
bool keepsBirthTimes(const QString &path)
{
    const std::optional<SeenFile> seen = seeFile(AT_FDCWD, platform::nativePath(path).constData());
    return seen && seen->stamp.born != 0;
}

// Gives `path` to the user 65534, which only root can.
bool giveAway(const QString &path)
{
    return ::lchown(platform::nativePath(path).constData(), 65534, 65534) == 0;
}

QStringList entriesOf(const QString &folder)
{
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System
                                  | QDir::NoDotAndDotDot);
}

} // namespace

Q_DECLARE_METATYPE(Meddle)

class TestBatchJournal : public QObject
{
    Q_OBJECT

private slots:
    void undo_data();
    void undo();
    void secondUndoTakesTheBatchBefore();
    void undoCommandNamesWhatStays();
    void keepsTheNewestBatches();
    void largePlanReadsBackAsWritten();
    void damagedFile_data();
    void damagedFile();
    void oversizedFileIsRefusedUnread_data();
    void oversizedFileIsRefusedUnread();
    void foldersKeepTheirIdentity();
    void interruptedBatchIsUndoneFromTheDisk();
    void moveToAnotherFileSystemIsUndone();
    void renumberingFolderIsTold();
    void unidentifiedFilesAreNeverMoved();
    void undoTouchesOnlyTheBatchsFolders_data();
    void undoTouchesOnlyTheBatchsFolders();
    void leftoversAreSettledByTheirBatchOnly();
    void folderNotTheUsersOwnIsNotObeyed_data();
    void folderNotTheUsersOwnIsNotObeyed();
    void journalPlantedByAnotherUserIsNotObeyed();
    void batchFileNotTheUsersOwnIsLeftAlone_data();
    void batchFileNotTheUsersOwnIsLeftAlone();
};

void TestBatchJournal::undo_data()
{
    QTest::addColumn<QStringList>("files");
    QTest::addColumn<QStringList>("batch");
    QTest::addColumn<RenameSettings>("options");
    QTest::addColumn<QStringList>("createdAfterPlan");
    QTest::addColumn<QStringList>("afterBatch");
    QTest::addColumn<Meddle>("meddle");
    QTest::addColumn<QString>("meddled");
    QTest::addColumn<QStringList>("afterUndo");
    QTest::addColumn<QStringList>("notBack");

    const QString holiday = QStringLiteral("Holiday");
    QTest::newRow("a plain batch comes back")
        << QStringList{u"IMG_1.JPG"_s, u"IMG_2.JPG"_s, u"notes.txt"_s}
        << QStringList{u"IMG_1.JPG"_s, u"IMG_2.JPG"_s} << options(holiday) << QStringList()
        << QStringList{u"Holiday001.JPG <- IMG_1.JPG"_s, u"Holiday002.JPG <- IMG_2.JPG"_s,
                       u"notes.txt"_s}
        << Meddle::None << QString() << QStringList{u"IMG_1.JPG"_s, u"IMG_2.JPG"_s, u"notes.txt"_s}
        << QStringList();
    QTest::newRow("files moved into another folder come back")
        << QStringList{u"a.jpg"_s, u"b.jpg"_s, u"sub/"_s} << QStringList{u"a.jpg"_s, u"b.jpg"_s}
        << movingTo(QStringLiteral("sub")) << QStringList()
        << QStringList{u"sub/"_s, u"sub/Holiday001.jpg <- a.jpg"_s,
                       u"sub/Holiday002.jpg <- b.jpg"_s}
        << Meddle::None << QString() << QStringList{u"a.jpg"_s, u"b.jpg"_s, u"sub/"_s}
        << QStringList();
    QTest::newRow("a number raised past a name taken after the plan comes back")
        << QStringList{u"a.jpg"_s, u"b.jpg"_s, u"c.jpg"_s}
        << QStringList{u"a.jpg"_s, u"b.jpg"_s, u"c.jpg"_s} << options(holiday)
        << QStringList{u"Holiday002.jpg"_s}
        << QStringList{u"Holiday001.jpg <- a.jpg"_s, u"Holiday002.jpg"_s,
                       u"Holiday003.jpg <- b.jpg"_s, u"Holiday004.jpg <- c.jpg"_s}
        << Meddle::None << QString()
        << QStringList{u"Holiday002.jpg"_s, u"a.jpg"_s, u"b.jpg"_s, u"c.jpg"_s} << QStringList();
    QTest::newRow("numbers above the highest come back")
        << QStringList{u"a.jpg"_s, u"b.jpg"_s} << QStringList{u"a.jpg"_s, u"b.jpg"_s}
        << options(holiday, DuplicatePolicy::FindHighestFree)
        << QStringList{u"Holiday001.jpg"_s, u"Holiday005.jpg"_s}
        << QStringList{u"Holiday001.jpg"_s, u"Holiday005.jpg"_s, u"Holiday006.jpg <- a.jpg"_s,
                       u"Holiday007.jpg <- b.jpg"_s}
        << Meddle::None << QString()
        << QStringList{u"Holiday001.jpg"_s, u"Holiday005.jpg"_s, u"a.jpg"_s, u"b.jpg"_s}
        << QStringList();
    QTest::newRow("a name freed in the batch is given back newest first")
        << QStringList{u"Holiday002.jpg"_s, u"x.jpg"_s}
        << QStringList{u"Holiday002.jpg"_s, u"x.jpg"_s} << options(holiday) << QStringList()
        << QStringList{u"Holiday001.jpg <- Holiday002.jpg"_s, u"Holiday002.jpg <- x.jpg"_s}
        << Meddle::None << QString() << QStringList{u"Holiday002.jpg"_s, u"x.jpg"_s}
        << QStringList();
    QTest::newRow("a file replaced since the batch is left")
        << QStringList{u"a.jpg"_s, u"b.jpg"_s} << QStringList{u"a.jpg"_s, u"b.jpg"_s}
        << options(holiday) << QStringList()
        << QStringList{u"Holiday001.jpg <- a.jpg"_s, u"Holiday002.jpg <- b.jpg"_s}
        << Meddle::Replace << QStringLiteral("Holiday001.jpg")
        << QStringList{u"Holiday001.jpg <- other"_s, u"b.jpg"_s} << QStringList{u"Changed a.jpg"_s};
    QTest::newRow("a file whose old name is taken since is left")
        << QStringList{u"a.jpg"_s, u"b.jpg"_s} << QStringList{u"a.jpg"_s, u"b.jpg"_s}
        << options(holiday) << QStringList()
        << QStringList{u"Holiday001.jpg <- a.jpg"_s, u"Holiday002.jpg <- b.jpg"_s} << Meddle::Create
        << QStringLiteral("a.jpg")
        << QStringList{u"Holiday001.jpg <- a.jpg"_s, u"a.jpg <- other"_s, u"b.jpg"_s}
        << QStringList{u"OldNameTaken a.jpg"_s};
    QTest::newRow("a file left under both names by a cut-short link loses its new one")
        << QStringList{u"a.jpg"_s, u"b.jpg"_s} << QStringList{u"a.jpg"_s, u"b.jpg"_s}
        << options(holiday) << QStringList()
        << QStringList{u"Holiday001.jpg <- a.jpg"_s, u"Holiday002.jpg <- b.jpg"_s}
        << Meddle::LinkOldName << QStringLiteral("Holiday001.jpg|a.jpg")
        << QStringList{u"a.jpg"_s, u"b.jpg"_s} << QStringList();
    QTest::newRow("a file overwritten by the batch is reported deleted")
        << QStringList{u"Holiday001.jpg"_s, u"a.jpg"_s, u"b.jpg"_s}
        << QStringList{u"a.jpg"_s, u"b.jpg"_s}
        << options(holiday, DuplicatePolicy::OverwriteExisting) << QStringList()
        << QStringList{u"Holiday001.jpg <- a.jpg"_s, u"Holiday002.jpg <- b.jpg"_s} << Meddle::None
        << QString() << QStringList{u"a.jpg"_s, u"b.jpg"_s}
        << QStringList{u"DeletedPermanently Holiday001.jpg"_s};
    const QStringList twoRenamed{u"Holiday001.jpg <- a.jpg"_s, u"Holiday002.jpg <- b.jpg"_s};
    QTest::newRow("a new file that got the renamed one's inode number is left")
        << QStringList{u"a.jpg"_s, u"b.jpg"_s} << QStringList{u"a.jpg"_s, u"b.jpg"_s}
        << options(holiday) << QStringList() << twoRenamed << Meddle::ReusedNumber
        << QStringLiteral("Holiday001.jpg") << QStringList{u"Holiday001.jpg <- other"_s, u"b.jpg"_s}
        << QStringList{u"Changed a.jpg"_s};
    QTest::newRow("a link that got the renamed file's inode number is left")
        << QStringList{u"a.jpg"_s, u"b.jpg"_s} << QStringList{u"a.jpg"_s, u"b.jpg"_s}
        << options(holiday) << QStringList() << twoRenamed << Meddle::ReusedNumberByLink
        << QStringLiteral("Holiday001.jpg") << QStringList{u"Holiday001.jpg <- b.jpg"_s, u"b.jpg"_s}
        << QStringList{u"Changed a.jpg"_s};
    // Where the file system keeps no birth time nothing tells an edited file from another one:
    // it stays then (the test turns the row round).
    QTest::newRow("a file edited since goes back where its birth time proves it the same")
        << QStringList{u"a.jpg"_s, u"b.jpg"_s} << QStringList{u"a.jpg"_s, u"b.jpg"_s}
        << options(holiday) << QStringList() << twoRenamed << Meddle::Edit
        << QStringLiteral("Holiday001.jpg") << QStringList{u"a.jpg <- a.jpg, edited"_s, u"b.jpg"_s}
        << QStringList();
    QTest::newRow("a file renumbered on rename is told by its name, size and time")
        << QStringList{u"a.jpg"_s, u"b.jpg"_s} << QStringList{u"a.jpg"_s, u"b.jpg"_s}
        << options(holiday) << QStringList() << twoRenamed << Meddle::Renumbered
        << QStringLiteral("Holiday001.jpg") << QStringList{u"a.jpg"_s, u"b.jpg"_s} << QStringList();
    QTest::newRow("a renumbered file of another size is left")
        << QStringList{u"a.jpg"_s, u"b.jpg"_s} << QStringList{u"a.jpg"_s, u"b.jpg"_s}
        << options(holiday) << QStringList() << twoRenamed << Meddle::RenumberedAndEdited
        << QStringLiteral("Holiday001.jpg")
        << QStringList{u"Holiday001.jpg <- a.jpg, edited"_s, u"b.jpg"_s}
        << QStringList{u"Changed a.jpg"_s};
    QTest::newRow("names that are not UTF-8 come back byte for byte")
        << QStringList{n("caf\xe9.jpg"), n("\xff\xfe.jpg")}
        << QStringList{n("caf\xe9.jpg"), n("\xff\xfe.jpg")} << options(n("F\xffrien"))
        << QStringList()
        << QStringList{n("F\xffrien001.jpg <- caf\xe9.jpg"), n("F\xffrien002.jpg <- \xff\xfe.jpg")}
        << Meddle::None << QString() << QStringList{n("caf\xe9.jpg"), n("\xff\xfe.jpg")}
        << QStringList();
}

void TestBatchJournal::undo()
{
    QFETCH(QStringList, files);
    QFETCH(QStringList, batch);
    QFETCH(RenameSettings, options);
    QFETCH(QStringList, createdAfterPlan);
    QFETCH(QStringList, afterBatch);
    QFETCH(Meddle, meddle);
    QFETCH(QString, meddled);
    QFETCH(QStringList, afterUndo);
    QFETCH(QStringList, notBack);

    ScratchFolder tree;
    QTemporaryDir state;
    QVERIFY(tree.isValid() && state.isValid());
    for (const QString &file : std::as_const(files))
        makeNamed(tree.path(), file);
    if (options.moveTo)
        options.moveTo = join(tree.path(), *options.moveTo);
    BatchJournal journal(state.path());
    runBatch(journal, tree.path(), batch, options, {-1, -1, createdAfterPlan});
    QCOMPARE(snapshot(tree.path()), afterBatch);

    // Another file takes the name while the batch's file still has it, as a program saving over
    // a file does, so the new file cannot have the inode the batch's file had.
    const QString meddledPath = join(tree.path(), meddled);
    if (meddle == Meddle::Replace) {
        const QString saved = join(tree.path(), QStringLiteral(".saving"));
        make(saved, "other");
        QCOMPARE(::rename(platform::nativePath(saved).constData(),
                          platform::nativePath(meddledPath).constData()),
                 0);
    }
    if (meddle == Meddle::Create)
        make(meddledPath, "other");
    if (meddle == Meddle::LinkOldName) {
        const QStringList ends = meddled.split(u'|');
        QCOMPARE(::link(platform::nativePath(join(tree.path(), ends[0])).constData(),
                        platform::nativePath(join(tree.path(), ends[1])).constData()),
                 0);
    }

    const auto edit = [&meddledPath] {
        QFile file(meddledPath);
        QVERIFY(file.open(QIODevice::Append));
        file.write(", edited");
    };
    const QString batchFile = journal.batches().value(0).path;
    if (meddle == Meddle::ReusedNumber || meddle == Meddle::ReusedNumberByLink) {
        QVERIFY(QFile::remove(meddledPath));
        if (meddle == Meddle::ReusedNumber)
            make(meddledPath, "other");
        else
            QCOMPARE(::symlink("b.jpg", platform::nativePath(meddledPath).constData()), 0);
        const std::optional<SeenFile> now
            = seeFile(AT_FDCWD, platform::nativePath(meddledPath).constData());
        QVERIFY(now);
        rewriteFirstStep(batchFile, now->identity.device, now->identity.inode);
    }
    if (meddle == Meddle::Edit) {
        edit();
        if (!keepsBirthTimes(meddledPath)) {
            afterUndo = QStringList{meddled + u" <- a.jpg, edited"_s, u"b.jpg"_s};
            notBack = QStringList{u"Changed a.jpg"_s};
        }
    }
    if (meddle == Meddle::Renumbered || meddle == Meddle::RenumberedAndEdited) {
        const std::optional<SeenFile> now
            = seeFile(AT_FDCWD, platform::nativePath(meddledPath).constData());
        QVERIFY(now);
        rewriteFirstStep(batchFile, now->identity.device, now->identity.inode + 1000003, "n 0\n");
        if (meddle == Meddle::RenumberedAndEdited)
            edit();
    }

    const std::optional<JournalBatch> last = journal.newestToUndo();
    QVERIFY(last);
    QCOMPARE(last->state, JournalBatch::State::Ended);
    const UndoReport report = undoBatch(journal, *last);
    QCOMPARE(snapshot(tree.path()), afterUndo);
    QCOMPARE(::notBack(report, tree.path()), notBack);
    QCOMPARE(report.complete(), notBack.isEmpty());
    // Marked undone: there is no batch before this one.
    QVERIFY(!journal.newestToUndo());
}

void TestBatchJournal::secondUndoTakesTheBatchBefore()
{
    QTemporaryDir tree, state;
    QVERIFY(tree.isValid() && state.isValid());
    makeNamed(tree.path(), QStringLiteral("a.jpg"));
    makeNamed(tree.path(), QStringLiteral("b.jpg"));
    {
        BatchJournal journal(state.path());
        runBatch(journal, tree.path(), {u"a.jpg"_s, u"b.jpg"_s},
                 options(QStringLiteral("Holiday")));
        runBatch(journal, tree.path(), {u"Holiday001.jpg"_s, u"Holiday002.jpg"_s},
                 options(QStringLiteral("Trip")));
    }
    QCOMPARE(snapshot(tree.path()),
             (QStringList{u"Trip001.jpg <- a.jpg"_s, u"Trip002.jpg <- b.jpg"_s}));

    QString out, err;
    QTextStream outStream(&out), errStream(&err);
    QCOMPARE(runUndoCommand(outStream, errStream, state.path()), 0);
    QCOMPARE(snapshot(tree.path()),
             (QStringList{u"Holiday001.jpg <- a.jpg"_s, u"Holiday002.jpg <- b.jpg"_s}));
    QVERIFY2(out.contains(u"2 files restored"), qPrintable(out));
    QCOMPARE(err, QString());

    QCOMPARE(runUndoCommand(outStream, errStream, state.path()), 0);
    QCOMPARE(snapshot(tree.path()), (QStringList{u"a.jpg"_s, u"b.jpg"_s}));

    QCOMPARE(runUndoCommand(outStream, errStream, state.path()), 2);
    QVERIFY2(err.startsWith(u"Nothing to undo"), qPrintable(err));
    QCOMPARE(snapshot(tree.path()), (QStringList{u"a.jpg"_s, u"b.jpg"_s}));
}

void TestBatchJournal::undoCommandNamesWhatStays()
{
    QTemporaryDir tree, state;
    QVERIFY(tree.isValid() && state.isValid());
    makeNamed(tree.path(), QStringLiteral("a.jpg"));
    makeNamed(tree.path(), QStringLiteral("b.jpg"));
    {
        BatchJournal journal(state.path());
        runBatch(journal, tree.path(), {u"a.jpg"_s, u"b.jpg"_s},
                 options(QStringLiteral("Holiday")));
    }
    make(join(tree.path(), QStringLiteral("b.jpg")), "other");

    QString out, err;
    QTextStream outStream(&out), errStream(&err);
    QCOMPARE(runUndoCommand(outStream, errStream, state.path()), 1);
    QCOMPARE(err.count(u'\n'), 1);
    QVERIFY2(err.contains(join(tree.path(), QStringLiteral("Holiday002.jpg")))
                 && err.contains(join(tree.path(), QStringLiteral("b.jpg"))),
             qPrintable(err));
    QVERIFY2(out.contains(u"1 file restored, 1 could not be"), qPrintable(out));
    QCOMPARE(snapshot(tree.path()),
             (QStringList{u"Holiday002.jpg <- b.jpg"_s, u"a.jpg"_s, u"b.jpg <- other"_s}));
}

void TestBatchJournal::keepsTheNewestBatches()
{
    QTemporaryDir state;
    QVERIFY(state.isValid());
    const QString directory = join(state.path(), QStringLiteral("state/varnoke"));
    BatchJournal journal(directory);
    const JournalStep step{QStringLiteral("/nowhere"), QStringLiteral("a"), {1, 2},
                           QStringLiteral("/nowhere"), QStringLiteral("b"), {}};
    for (int i = 0; i <= BatchJournal::kBatchesKept; ++i) {
        QVERIFY(journal.begin({step}));
        journal.end(i % 2 == 1);
    }
    struct stat st = {};
    QCOMPARE(::stat(platform::nativePath(directory).constData(), &st), 0);
    QCOMPARE(st.st_mode & 0777, 0700u);

    const QList<JournalBatch> batches = journal.batches();
    QCOMPARE(batches.size(), BatchJournal::kBatchesKept);
    QCOMPARE(batches.front().sequence, quint64(BatchJournal::kBatchesKept + 1));
    QCOMPARE(batches.back().sequence, 2u);
    QCOMPARE(batches.front().state, JournalBatch::State::Ended);
    QCOMPARE(batches[1].state, JournalBatch::State::Cancelled);
    QCOMPARE(QDir(directory).entryList(QDir::Files | QDir::Hidden).size(),
             BatchJournal::kBatchesKept);
    const std::optional<JournalBatch> newest = journal.load(batches.front().path);
    QVERIFY(newest);
    QCOMPARE(newest->plan, QList<JournalStep>{step});
}

// A plan made in parts on several threads, over rounds whose last holds fewer steps than there
// are parts, reads back step for step, and records against it keep their planned names.
void TestBatchJournal::largePlanReadsBackAsWritten()
{
    QTemporaryDir state;
    QVERIFY(state.isValid());
    BatchJournal journal(join(state.path(), QStringLiteral("state/varnoke")));
    const QString source = QStringLiteral("/photos/Camera Roll");
    const QString target = QStringLiteral("/photos/Sorted");
    constexpr qsizetype kSteps = 2 * 16384 + 3;
    QList<JournalStep> plan;
    plan.reserve(kSteps);
    for (qsizetype i = 0; i < kSteps; ++i) {
        const QString name = QStringLiteral("IMG_%1.JPG").arg(i, 6, 10, QLatin1Char('0'));
        // Every seventh file stays, every fifth moves, the rest get a new name in place.
        const bool stays = i % 7 == 3;
        // Stamps of every kind: with and without a birth time, a time before 1970 (a picture of
        // an old archive), an empty file.
        const FileStamp stamp{i % 11, (qint64(i) - 16000) * 1000000007,
                              i % 2 == 0 ? qint64(i) * 3 + 1 : 0};
        plan.append({source,
                     name,
                     {quint64(i % 3), quint64(1000 + i)},
                     i % 5 == 0 ? target : source,
                     stays ? name : QStringLiteral("Holiday%1 \u00e9.JPG").arg(i),
                     stamp});
    }
    QVERIFY(journal.begin(plan));
    for (qsizetype i = 0; i < kSteps; i += 1000)
        journal.stepDone(i, plan[i].toFolder, plan[i].toName);
    journal.stepDone(kSteps - 1, plan.back().toFolder, plan.back().toName);
    journal.end();

    const QList<JournalBatch> batches = journal.batches();
    QCOMPARE(batches.size(), 1);
    const std::optional<JournalBatch> read = journal.load(batches.front().path);
    QVERIFY(read);
    QCOMPARE(read->planned, kSteps);
    QCOMPARE(read->plan.size(), kSteps);
    for (qsizetype i = 0; i < kSteps; ++i) {
        if (read->plan[i] != plan[i])
            QFAIL(qPrintable(
                QStringLiteral("step %1 reads back as %2 -> %3/%4")
                    .arg(i)
                    .arg(read->plan[i].fromName, read->plan[i].toFolder, read->plan[i].toName)));
    }
    QCOMPARE(read->records.size(), qsizetype(kSteps / 1000 + 2));
    for (const JournalRecord &record : read->records) {
        QCOMPARE(record.toFolder, plan[record.index].toFolder);
        QCOMPARE(record.toName, plan[record.index].toName);
    }
}

void TestBatchJournal::damagedFile_data()
{
    QTest::addColumn<QByteArray>("cut"); // what is done to a batch file of 3 planned, 2 done
    QTest::addColumn<bool>("damaged");

    QTest::newRow("garbage") << QByteArray("garbage") << true;
    QTest::newRow("empty") << QByteArray("empty") << true;
    QTest::newRow("cut short inside the plan") << QByteArray("in plan") << true;
    QTest::newRow("a broken line before the last") << QByteArray("broken middle") << true;
    QTest::newRow("a broken name") << QByteArray("broken name") << true;
    QTest::newRow("a planned count beyond any list") << QByteArray("huge count") << true;
    QTest::newRow("a plan line beyond the planned count") << QByteArray("extra plan") << true;
    QTest::newRow("more records than planned files") << QByteArray("extra records") << true;
    QTest::newRow("a line longer than any the journal writes") << QByteArray("long line") << true;
    QTest::newRow("an old name that climbs out of its folder") << QByteArray("name ..%2Fa") << true;
    QTest::newRow("an old name that is ..") << QByteArray("name ..") << true;
    QTest::newRow("an old name that is .") << QByteArray("name .") << true;
    QTest::newRow("a planned name holding a separator") << QByteArray("to etc%2Fpasswd") << true;
    QTest::newRow("a recorded name holding a separator") << QByteArray("record ..%2Fb3") << true;
    QTest::newRow("a replaced name holding a separator")
        << QByteArray("replaced %2Fetc%2Fshadow") << true;
    QTest::newRow("a relative folder") << QByteArray("folder x") << true;
    QTest::newRow("a folder that climbs with ..") << QByteArray("folder /x/../etc") << true;
    QTest::newRow("a folder holding .") << QByteArray("folder /./x") << true;
    QTest::newRow("a folder with a doubled separator") << QByteArray("folder //x") << true;
    QTest::newRow("a folder with a trailing separator") << QByteArray("folder /x/") << true;
    QTest::newRow("a folder identity that is no number") << QByteArray("identity d=1:x") << true;
    QTest::newRow("one folder with two identities") << QByteArray("identity twice") << true;
    QTest::newRow("a folder with its identity reads") << QByteArray("identity d=7:8") << false;
    QTest::newRow("a torn last line is an interrupted batch") << QByteArray("torn") << false;
    QTest::newRow("zeros after the last line are an interrupted batch")
        << QByteArray("zeros") << false;
}

void TestBatchJournal::damagedFile()
{
    QFETCH(QByteArray, cut);
    QFETCH(bool, damaged);

    QTemporaryDir state;
    QVERIFY(state.isValid());
    QList<JournalStep> plan;
    for (const char *name : {"a", "b", "c"})
        plan.append({QStringLiteral("/x"),
                     QLatin1String(name),
                     {1, 2},
                     QStringLiteral("/x"),
                     QLatin1String(name) + u'2',
                     {}});
    QString path;
    {
        BatchJournal journal(state.path());
        QVERIFY(journal.begin(plan.first(1)));
        journal.end();
        QVERIFY(journal.begin(plan));
        journal.stepDone(0, QStringLiteral("/x"), QStringLiteral("a2"));
        journal.stepDone(1, QStringLiteral("/y"), QStringLiteral("b3"));
        path = journal.batches().front().path;
    } // not ended: as after a kill

    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QByteArray text = file.readAll();
    file.close();
    const qsizetype planEnd = text.indexOf("\ns 0") + 1;
    if (cut == "garbage")
        text = "\x01\x02 not a journal at all\n";
    else if (cut == "empty")
        text.clear();
    else if (cut == "in plan")
        text = text.first(planEnd - 10);
    else if (cut == "broken middle")
        text.insert(planEnd, "s x\n");
    else if (cut == "broken name")
        text.replace(" a2\n", " a%G2\n");
    else if (cut == "huge count") // the header and the batch line, then a step
        text = text.first(text.indexOf("\nf ") + 1).replace(" 3\n", " 18446744073709551615\n")
            + "s 0\n";
    else if (cut == "extra plan")
        text.insert(planEnd, "p 0 d 1 2 0 d2\n");
    else if (cut == "extra records")
        text += "s 2\ns 2\n";
    else if (cut == "long line")
        text += "s 2 0 " + QByteArray(20000, 'c') + "\n";
    else if (cut.startsWith("name "))
        text.replace("p 0 a ", QByteArray("p 0 " + cut.sliced(5) + ' '));
    else if (cut.startsWith("to "))
        text.replace(" a2\n", QByteArray(' ' + cut.sliced(3) + '\n'));
    else if (cut.startsWith("record "))
        text.replace(" b3 ", QByteArray(' ' + cut.sliced(7) + ' '));
    else if (cut.startsWith("replaced "))
        text.replace(" b3 ", QByteArray(" b3 r=" + cut.sliced(9) + ' '));
    else if (cut.startsWith("folder "))
        text.replace("f 0 /x\n", QByteArray("f 0 " + cut.sliced(7) + '\n'));
    else if (cut == "identity twice")
        text.replace("f 0 /x\n", "f 0 /x d=1:2\n").replace("f 1 /y\n", "f 1 /x d=1:3\n");
    else if (cut.startsWith("identity "))
        text.replace("f 0 /x\n", QByteArray("f 0 /x " + cut.sliced(9) + '\n'));
    else if (cut == "torn")
        text += "s 2 0 c";
    else if (cut == "zeros")
        text += QByteArray(4096, '\0');
    QVERIFY(QFile::remove(path));
    // Written anew as the journal writes its files, the user's alone: under a umask of 002
    // (Debian 13's for a user with a group of their own) the file would be group-writable, and
    // the reader would leave it alone as not the user's alone before seeing what is in it.
    QVERIFY(file.open(QIODevice::WriteOnly, QFileDevice::ReadOwner | QFileDevice::WriteOwner));
    file.write(text);
    file.close();

    // Listing the batches sees what is wrong with the kinds and order of lines; loading one for
    // its undo sees every field. Either sets it aside, and the batch before reads on.
    BatchJournal reader(state.path());
    const qsizetype listed = reader.batches().size();
    QVERIFY(listed == 1 || listed == 2);
    const std::optional<JournalBatch> newest = reader.newestToUndo();
    QVERIFY(newest);
    if (damaged) {
        QCOMPARE(newest->planned, 1);
        QCOMPARE(reader.setAside(), QStringList{path + u".damaged"});
        QVERIFY(!QFileInfo::exists(path));
        QVERIFY(QFileInfo::exists(path + u".damaged"));
        QCOMPARE(reader.batches().size(), 1);
        return;
    }
    QCOMPARE(listed, 2);
    QCOMPARE(reader.setAside(), QStringList());
    const std::optional<JournalBatch> interrupted = reader.interruptedBatch();
    QVERIFY(interrupted);
    QCOMPARE(interrupted->path, path);
    QCOMPARE(interrupted->planned, 3);
    QCOMPARE(interrupted->done, 2);
    QCOMPARE(interrupted->records.size(), 2);
    QCOMPARE(interrupted->records[1].toFolder, QStringLiteral("/y"));
    QCOMPARE(interrupted->records[1].toName, QStringLiteral("b3"));
    if (cut.startsWith("identity "))
        QCOMPARE(interrupted->folderIdentity.value(u"/x"_s), (platform::FileIdentity{7, 8}));
    // A mark goes on a line of its own, past the torn one, and the file reads on.
    QVERIFY(reader.markKept(*interrupted));
    QVERIFY(!reader.interruptedBatch());
    const std::optional<JournalBatch> kept = reader.load(path);
    QVERIFY(kept && kept->kept && kept->interrupted());
    QCOMPARE(reader.setAside(), QStringList());
}

// A file far larger than its plan, or no journal at all, is set aside after a look at its first
// bytes, never read whole: a gigabyte (sparse, so it costs no disk) takes a read or two.
void TestBatchJournal::oversizedFileIsRefusedUnread_data()
{
    QTest::addColumn<QByteArray>("start");
    QTest::addColumn<qint64>("size");

    const QByteArray plan = "varnoke batch journal 1\nb 1 2024-01-01T00:00:00.000Z 1\nf 0 /x\n"
                            "p 0 a 1 2 0 b\n";
    QTest::newRow("a plan of one file and a gigabyte after it") << plan << (qint64(1) << 30);
    QTest::newRow("a gigabyte that is no journal") << QByteArray() << (qint64(1) << 30);
    QTest::newRow("a gigabyte of text that is no journal") << QByteArray(8192, 'x') + '\n'
                                                           << (qint64(1) << 30);
    QTest::newRow("a plan of one file and 16 MB of records")
        << plan + QByteArray("s 0\n").repeated(4 << 20) << qint64(0);
}

void TestBatchJournal::oversizedFileIsRefusedUnread()
{
    QFETCH(QByteArray, start);
    QFETCH(qint64, size);

    QTemporaryDir state;
    QVERIFY(state.isValid());
    const QString path = join(state.path(), u"batch-0000000001.journal"_s);
    {
        platform::Fd fd(
            ::open(platform::nativePath(path).constData(), O_WRONLY | O_CREAT | O_EXCL, 0600));
        QVERIFY(fd.valid());
        QCOMPARE(::write(fd.get(), start.constData(), size_t(start.size())), start.size());
        if (size > 0)
            QCOMPARE(::ftruncate(fd.get(), off_t(size)), 0);
    }
    BatchJournal journal(state.path());
    platform::sys::faults::count();
    const std::optional<JournalBatch> loaded = journal.load(path);
    const int reads = platform::sys::faults::calls(platform::sys::SysCall::Read);
    platform::sys::faults::disarm();
    QVERIFY(!loaded);
    QVERIFY2(reads <= 2, qPrintable(QString::number(reads)));
    QCOMPARE(journal.setAside(), QStringList{path + u".damaged"});
}

// Each folder of a batch is recorded with its identity, which an undo can hold a folder found
// under that path to; a journal written without them still reads, with none.
void TestBatchJournal::foldersKeepTheirIdentity()
{
    QTemporaryDir tree, state;
    QVERIFY(tree.isValid() && state.isValid());
    const QString sub = join(tree.path(), u"sub"_s);
    make(sub + u'/', {});
    BatchJournal journal(state.path());
    const JournalStep step{tree.path(), u"a"_s, {1, 2}, sub, u"b"_s, {}};
    QVERIFY(journal.begin({step}));
    journal.stepDone(0, sub, u"b"_s);
    journal.end();
    const QString path = journal.batches().front().path;

    const std::optional<JournalBatch> loaded = journal.load(path);
    QVERIFY(loaded);
    QCOMPARE(loaded->folderIdentity.size(), 2);
    for (const QString &folder : {tree.path(), sub}) {
        struct stat st = {};
        QCOMPARE(::stat(platform::nativePath(folder).constData(), &st), 0);
        QCOMPARE(loaded->folderIdentity.value(folder),
                 (platform::FileIdentity{quint64(st.st_dev), quint64(st.st_ino)}));
    }

    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QString text = QString::fromUtf8(file.readAll());
    file.close();
    QCOMPARE(text.count(u" d="_s), 2);
    text.remove(QRegularExpression(u" d=[0-9]+:[0-9]+"_s));
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(text.toUtf8());
    file.close();
    const std::optional<JournalBatch> old = journal.load(path);
    QVERIFY(old);
    QVERIFY(old->folderIdentity.isEmpty());
    QCOMPARE(old->plan, QList<JournalStep>{step});
    QCOMPARE(old->records.size(), 1);
}

void TestBatchJournal::interruptedBatchIsUndoneFromTheDisk()
{
    QTemporaryDir tree, state;
    QVERIFY(tree.isValid() && state.isValid());
    const QStringList names{u"a.jpg"_s, u"b.jpg"_s, u"c.jpg"_s, u"d.jpg"_s, u"e.jpg"_s};
    for (const QString &name : names)
        makeNamed(tree.path(), name);
    {
        BatchJournal journal(state.path());
        // Four files renamed, the last two with numbers raised past a name taken after the plan,
        // only the first recorded: the kill came before the other records were written.
        runBatch(journal, tree.path(), names, options(QStringLiteral("Holiday")),
                 {4, 1, {u"Holiday003.jpg"_s}});
        QCOMPARE(snapshot(tree.path()),
                 (QStringList{u"Holiday001.jpg <- a.jpg"_s, u"Holiday002.jpg <- b.jpg"_s,
                              u"Holiday003.jpg"_s, u"Holiday004.jpg <- c.jpg"_s,
                              u"Holiday005.jpg <- d.jpg"_s, u"e.jpg"_s}));
        // While its program runs, the batch is no interrupted one and is not offered.
        BatchJournal reader(state.path());
        QCOMPARE(reader.batches().front().state, JournalBatch::State::Running);
        QVERIFY(!reader.interruptedBatch());
        QVERIFY(!reader.newestToUndo());
    }

    BatchJournal journal(state.path());
    const std::optional<JournalBatch> batch = journal.interruptedBatch();
    QVERIFY(batch);
    QCOMPARE(batch->planned, 5);
    QCOMPARE(batch->done, 1);
    // What the next start offers to undo counts what is on the disk, not what was recorded.
    QCOMPARE(renamedSoFar(*batch), 4);
    const UndoReport report = undoBatch(journal, *batch);
    QCOMPARE(::notBack(report, tree.path()), QStringList());
    QCOMPARE(report.restored, 4);
    QCOMPARE(snapshot(tree.path()),
             (QStringList{u"Holiday003.jpg"_s, u"a.jpg"_s, u"b.jpg"_s, u"c.jpg"_s, u"d.jpg"_s,
                          u"e.jpg"_s}));
    QVERIFY(!journal.interruptedBatch());
    QVERIFY(!journal.newestToUndo());
}

void TestBatchJournal::moveToAnotherFileSystemIsUndone()
{
    MountedFileSystem other = MountedFileSystem::tmpfs();
    if (!other.isValid())
        QSKIP(qPrintable(other.skipReason()));
    QTemporaryDir tree, state;
    QVERIFY(tree.isValid() && state.isValid());
    makeNamed(tree.path(), QStringLiteral("a.jpg"));
    makeNamed(tree.path(), QStringLiteral("b.jpg"));
    BatchJournal journal(state.path());
    runBatch(journal, tree.path(), {u"a.jpg"_s, u"b.jpg"_s}, movingTo(other.root()));
    QCOMPARE(snapshot(other.root()),
             (QStringList{u"Holiday001.jpg <- a.jpg"_s, u"Holiday002.jpg <- b.jpg"_s}));

    const std::optional<JournalBatch> batch = journal.newestToUndo();
    QVERIFY(batch);
    QCOMPARE(batch->records.size(), 2);
    QVERIFY(batch->records[0].newIdentity);
    QVERIFY(*batch->records[0].newIdentity != batch->plan[0].identity);
    const UndoReport report = undoBatch(journal, *batch);
    QCOMPARE(::notBack(report, tree.path()), QStringList());
    QCOMPARE(snapshot(tree.path()), (QStringList{u"a.jpg"_s, u"b.jpg"_s}));
    QCOMPARE(snapshot(other.root()), QStringList());
}

void TestBatchJournal::renumberingFolderIsTold()
{
    ScratchFolder tree;
    QTemporaryDir state;
    QVERIFY(tree.isValid() && state.isValid());
    const QStringList names{u"a.jpg"_s, u"b.jpg"_s};
    for (const QString &name : names)
        makeNamed(tree.path(), name);
    BatchJournal journal(state.path());
    const auto run = [&](bool renumbered) {
        QList<JournalStep> plan = journalPlan(tree.path(), names, {});
        plan[0].toName = u"x.jpg"_s;
        plan[1].toName = u"y.jpg"_s;
        // The number the plan took is not the one the file has after its rename, as on sshfs.
        if (renumbered)
            plan[0].identity.inode += 1000003;
        QVERIFY(journal.begin(plan));
        for (qsizetype i = 0; i < plan.size(); ++i) {
            QCOMPARE(::rename(platform::nativePath(join(tree.path(), plan[i].fromName)).constData(),
                              platform::nativePath(join(tree.path(), plan[i].toName)).constData()),
                     0);
            journal.stepDone(i, tree.path(), plan[i].toName);
        }
        journal.end();
    };
    run(false);
    std::optional<JournalBatch> batch = journal.newestToUndo();
    QVERIFY(batch);
    QCOMPARE(batch->renumbering, QStringList());
    QVERIFY(undoBatch(journal, *batch).complete());

    run(true);
    batch = journal.newestToUndo();
    QVERIFY(batch);
    QCOMPARE(batch->renumbering, QStringList{tree.path()});
    const UndoReport report = undoBatch(journal, *batch);
    QCOMPARE(::notBack(report, tree.path()), QStringList());
    QCOMPARE(snapshot(tree.path()), names);
}

void TestBatchJournal::leftoversAreSettledByTheirBatchOnly()
{
    // A process that has ended, as the batch's.
    const pid_t child = ::fork();
    if (child == 0)
        ::_exit(0);
    QVERIFY(child > 0);
    QCOMPARE(::waitpid(child, nullptr, 0), child);
    const QByteArray pid = QByteArray::number(child);

    ScratchFolder tree;
    QTemporaryDir state;
    QVERIFY(tree.isValid() && state.isValid());
    const QStringList names{u"a.jpg"_s, u"b.jpg"_s};
    for (const QString &name : names)
        makeNamed(tree.path(), name);
    // Named as that process names its work in progress, but no file of its batch: a name is no
    // proof of what a file is.
    const QString planted = QString::fromLatin1(".varnoke-rename-" + pid + "-1-precious.doc");
    makeNamed(tree.path(), planted);
    const QString copy = QString::fromLatin1(".varnoke-move-" + pid + "-0.tmp");
    makeNamed(tree.path(), copy);
    const QString caught = QString::fromLatin1(".varnoke-rename-" + pid + "-0-a.jpg");
    QString batchFile;
    {
        BatchJournal journal(state.path());
        QList<JournalStep> plan = journalPlan(tree.path(), names, {});
        plan[0].toName = u"A.jpg"_s;
        plan[1].toName = u"B.jpg"_s;
        QVERIFY(journal.begin(plan));
        batchFile = journal.batches().value(0).path;
        // Killed between the two steps of a change of letter case.
        QCOMPARE(::rename(platform::nativePath(join(tree.path(), u"a.jpg"_s)).constData(),
                          platform::nativePath(join(tree.path(), caught)).constData()),
                 0);
    }
    QFile file(batchFile);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QList<QByteArray> lines = file.readAll().split('\n');
    file.close();
    QList<QByteArray> b = lines[1].split(' ');
    QCOMPARE(b.size(), 5);
    b[4] = pid;
    lines[1] = b.join(' ');
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(lines.join('\n'));
    file.close();

    BatchJournal journal(state.path());
    const std::optional<JournalBatch> batch = journal.interruptedBatch();
    QVERIFY(batch);
    QCOMPARE(batch->pid, qint64(child));
    QCOMPARE(settleLeftovers(*batch), 1);
    QCOMPARE(snapshot(tree.path()), (QStringList{planted, u"a.jpg"_s, u"b.jpg"_s}));
}

// A journal folder that someone else could have written to is neither read nor written: undo
// says why and touches nothing, and a batch does not record its plan there.
void TestBatchJournal::folderNotTheUsersOwnIsNotObeyed_data()
{
    QTest::addColumn<QString>("meddle");
    QTest::addColumn<int>("code");
    QTest::addColumn<QString>("why");

    QTest::newRow("a folder others can write to") << u"0777"_s << EACCES << u"mode 0777"_s;
    QTest::newRow("a folder its group can write to") << u"0770"_s << EACCES << u"mode 0770"_s;
    QTest::newRow("a folder of another user") << u"owner"_s << EPERM << u"another user"_s;
    QTest::newRow("a symbolic link to a private folder")
        << u"link"_s << ELOOP << u"symbolic link"_s;
}

void TestBatchJournal::folderNotTheUsersOwnIsNotObeyed()
{
    QFETCH(QString, meddle);
    QFETCH(int, code);
    QFETCH(QString, why);

    if (meddle == u"owner" && ::geteuid() != 0)
        QSKIP("giving the folder to another user needs root");
    QTemporaryDir tree, state;
    QVERIFY(tree.isValid() && state.isValid());
    makeNamed(tree.path(), QStringLiteral("a.jpg"));
    makeNamed(tree.path(), QStringLiteral("b.jpg"));
    const QString directory = join(state.path(), QStringLiteral("varnoke"));
    {
        BatchJournal journal(directory);
        runBatch(journal, tree.path(), {u"a.jpg"_s, u"b.jpg"_s},
                 options(QStringLiteral("Holiday")));
    }
    const QStringList renamed{u"Holiday001.jpg <- a.jpg"_s, u"Holiday002.jpg <- b.jpg"_s};
    QCOMPARE(snapshot(tree.path()), renamed);
    const QByteArray native = platform::nativePath(directory);
    if (meddle == u"link") {
        const QString real = join(state.path(), QStringLiteral("real"));
        QCOMPARE(::rename(native.constData(), platform::nativePath(real).constData()), 0);
        QCOMPARE(::symlink("real", native.constData()), 0);
    } else if (meddle == u"owner") {
        QVERIFY(giveAway(directory));
    } else {
        QCOMPARE(::chmod(native.constData(), meddle.toUInt(nullptr, 8)), 0);
    }
    const QStringList entries = entriesOf(directory);

    BatchJournal journal(directory);
    QString reason;
    QCOMPARE(journal.trusted(&reason).code(), code);
    QVERIFY2(reason.contains(directory) && reason.contains(why), qPrintable(reason));
    QVERIFY(journal.batches().isEmpty());
    QVERIFY(!journal.newestToUndo());
    QCOMPARE(journal.refusal(), reason);
    const JournalStep step{tree.path(), u"a.jpg"_s, {1, 2}, tree.path(), u"c.jpg"_s, {}};
    QCOMPARE(journal.begin({step}).code(), code);
    QCOMPARE(journal.refusal(), reason);
    QVERIFY(!journal.isRecording());
    QCOMPARE(entriesOf(directory), entries);

    QString out, err;
    QTextStream outStream(&out), errStream(&err);
    QCOMPARE(runUndoCommand(outStream, errStream, directory), 3);
    QVERIFY2(err.contains(reason), qPrintable(err));
    QCOMPARE(out, QString());
    QCOMPARE(snapshot(tree.path()), renamed);
}

// A state folder anyone can write to, and another user plants a batch whose undo would move
// root's private file into a folder of theirs: the undo refuses and the file stays.
void TestBatchJournal::journalPlantedByAnotherUserIsNotObeyed()
{
    if (::geteuid() != 0)
        QSKIP("planting a journal as another user needs root");
    ScratchFolder tree;
    QVERIFY(tree.isValid());
    QCOMPARE(::chmod(platform::nativePath(tree.path()).constData(), 0711), 0);
    make(join(tree.path(), QStringLiteral("private/")), {});
    make(join(tree.path(), QStringLiteral("private/secret")), "root's");
    QCOMPARE(::chmod(platform::nativePath(join(tree.path(), u"private"_s)).constData(), 0700), 0);
    QCOMPARE(
        ::chmod(platform::nativePath(join(tree.path(), u"private/secret"_s)).constData(), 0600), 0);
    const QString drop = join(tree.path(), QStringLiteral("drop"));
    make(drop + u'/', {});
    QVERIFY(giveAway(drop));
    const QString directory = join(tree.path(), QStringLiteral("state"));
    make(directory + u'/', {});
    QCOMPARE(::chmod(platform::nativePath(directory).constData(), 0777), 0);

    // A batch that "moved" drop/secret to private/secret, its identity unknown: taken at its
    // word, the undo would move root's file to drop/secret.
    const QByteArray planted = "varnoke batch journal 1\nb 1 2024-01-01T00:00:00.000Z 1\nf 0 "
        + platform::nativePath(drop) + "\nf 1 "
        + platform::nativePath(join(tree.path(), u"private"_s))
        + "\np 0 secret 0 0 1 secret\ns 0\ne ended\n";
    const QByteArray file = platform::nativePath(join(directory, u"batch-0000000001.journal"_s));
    QCOMPARE(asNobody([&] {
                 platform::Fd fd(::open(file.constData(), O_WRONLY | O_CREAT | O_EXCL, 0644));
                 return fd.valid()
                         && ::write(fd.get(), planted.constData(), size_t(planted.size()))
                             == planted.size()
                     ? 0
                     : 1;
             }),
             0);

    QString out, err;
    QTextStream outStream(&out), errStream(&err);
    QCOMPARE(runUndoCommand(outStream, errStream, directory), 3);
    QVERIFY2(err.contains(u"can be written by others"), qPrintable(err));
    QCOMPARE(snapshot(tree.path()),
             (QStringList{u"drop/"_s, u"private/"_s, u"private/secret <- root's"_s, u"state/"_s,
                          u"state/batch-0000000001.journal <- "_s + QString::fromUtf8(planted)}));

    // Made private again, the folder is the user's own, but the planted file still is not.
    QCOMPARE(::chmod(platform::nativePath(directory).constData(), 0700), 0);
    QCOMPARE(runUndoCommand(outStream, errStream, directory), 2);
    QVERIFY2(err.contains(u"belongs to another user"), qPrintable(err));
    QVERIFY(QFileInfo::exists(join(tree.path(), u"private/secret"_s)));
}

// In the user's own folder, a batch file that is not the user's own regular file, writable by
// no one else, is left where it is, unread, and the batch before it is the one to undo.
void TestBatchJournal::batchFileNotTheUsersOwnIsLeftAlone_data()
{
    QTest::addColumn<QString>("meddle");
    QTest::addColumn<QString>("why");

    QTest::newRow("a batch file others can write to") << u"0666"_s << u"mode 0666"_s;
    QTest::newRow("a batch file its group can write to") << u"0620"_s << u"mode 0620"_s;
    QTest::newRow("a batch file of another user") << u"owner"_s << u"another user"_s;
    QTest::newRow("a symbolic link in a batch file's place") << u"link"_s << u"symbolic link"_s;
    QTest::newRow("a folder in a batch file's place") << u"folder"_s << u"not a regular file"_s;
    QTest::newRow("a pipe in a batch file's place") << u"pipe"_s << u"not a regular file"_s;
}

void TestBatchJournal::batchFileNotTheUsersOwnIsLeftAlone()
{
    QFETCH(QString, meddle);
    QFETCH(QString, why);

    if (meddle == u"owner" && ::geteuid() != 0)
        QSKIP("giving the file to another user needs root");
    QTemporaryDir state, elsewhere;
    QVERIFY(state.isValid() && elsewhere.isValid());
    const JournalStep first{u"/x"_s, u"a"_s, {1, 2}, u"/x"_s, u"b"_s, {}};
    const JournalStep second{u"/x"_s, u"c"_s, {1, 3}, u"/x"_s, u"d"_s, {}};
    QString path;
    {
        BatchJournal journal(state.path());
        QVERIFY(journal.begin({first}));
        journal.end();
        QVERIFY(journal.begin({second, second}));
        journal.end();
        path = journal.batches().front().path;
    }
    const QByteArray native = platform::nativePath(path);
    if (meddle == u"owner") {
        QVERIFY(giveAway(path));
    } else if (meddle == u"link" || meddle == u"folder" || meddle == u"pipe") {
        const QString moved = join(elsewhere.path(), u"batch.journal"_s);
        QCOMPARE(::rename(native.constData(), platform::nativePath(moved).constData()), 0);
        if (meddle == u"link")
            QCOMPARE(::symlink(platform::nativePath(moved).constData(), native.constData()), 0);
        else if (meddle == u"folder")
            QCOMPARE(::mkdir(native.constData(), 0700), 0);
        else
            QCOMPARE(::mkfifo(native.constData(), 0600), 0);
    } else {
        QCOMPARE(::chmod(native.constData(), meddle.toUInt(nullptr, 8)), 0);
    }
    const QStringList entries = entriesOf(state.path());

    BatchJournal journal(state.path());
    QVERIFY(journal.trusted());
    const QList<JournalBatch> listed = journal.batches();
    QCOMPARE(listed.size(), 1);
    QCOMPARE(listed.front().planned, 1);
    QVERIFY(!journal.load(path));
    const std::optional<JournalBatch> newest = journal.newestToUndo();
    QVERIFY(newest);
    QCOMPARE(newest->plan, QList<JournalStep>{first});
    QCOMPARE(journal.ignored().size(), 1);
    QVERIFY2(journal.ignored().front().startsWith(path + u": ")
                 && journal.ignored().front().contains(why),
             qPrintable(journal.ignored().front()));
    QCOMPARE(journal.setAside(), QStringList());
    QCOMPARE(entriesOf(state.path()), entries);
}

void TestBatchJournal::undoTouchesOnlyTheBatchsFolders_data()
{
    QTest::addColumn<QString>("meddle");
    QTest::addColumn<bool>("back");
    QTest::newRow("a folder reached through a link it was reached through then") << u""_s << true;
    QTest::newRow("another folder under the path is not touched") << u"replaced"_s << false;
    QTest::newRow("a link put in the folder's place is not followed") << u"link"_s << false;
}

void TestBatchJournal::undoTouchesOnlyTheBatchsFolders()
{
    QFETCH(QString, meddle);
    QFETCH(bool, back);
    ScratchFolder tree;
    QTemporaryDir state;
    QVERIFY(tree.isValid() && state.isValid());
    // The batch works in "photos" through the link "pictures", as a home on another disk is.
    make(join(tree.path(), u"photos/"_s), {});
    QCOMPARE(
        ::symlink("photos", platform::nativePath(join(tree.path(), u"pictures"_s)).constData()), 0);
    const QString folder = join(tree.path(), u"pictures"_s);
    makeNamed(folder, u"a.jpg"_s);
    BatchJournal journal(state.path());
    runBatch(journal, folder, {u"a.jpg"_s}, options(u"Holiday"_s));
    QCOMPARE(snapshot(folder), QStringList{u"Holiday001.jpg <- a.jpg"_s});

    // Another folder, where the batch's was, holding the very file under the new name (a hard
    // link), so that only the folder tells them apart.
    const QString elsewhere = join(tree.path(), u"elsewhere"_s);
    make(elsewhere + u'/', {});
    QCOMPARE(::link(platform::nativePath(join(folder, u"Holiday001.jpg"_s)).constData(),
                    platform::nativePath(join(elsewhere, u"Holiday001.jpg"_s)).constData()),
             0);
    if (meddle == u"replaced") {
        QCOMPARE(::rename(platform::nativePath(join(tree.path(), u"photos"_s)).constData(),
                          platform::nativePath(join(tree.path(), u"old"_s)).constData()),
                 0);
        QCOMPARE(::rename(platform::nativePath(elsewhere).constData(),
                          platform::nativePath(join(tree.path(), u"photos"_s)).constData()),
                 0);
    }
    if (meddle == u"link") {
        QVERIFY(QFile::remove(folder));
        QCOMPARE(::symlink("elsewhere", platform::nativePath(folder).constData()), 0);
    }

    const std::optional<JournalBatch> batch = journal.newestToUndo();
    QVERIFY(batch);
    const UndoReport report = undoBatch(journal, *batch);
    QCOMPARE(report.complete(), back);
    QCOMPARE(snapshot(folder),
             back ? QStringList{u"a.jpg"_s} : QStringList{u"Holiday001.jpg <- a.jpg"_s});
    if (!back) {
        QCOMPARE(report.items.size(), 1);
        QCOMPARE(report.items[0].result, UndoItem::Result::FolderChanged);
        QVERIFY2(describe(report.items[0]).contains(u"not the folder the rename used"_s),
                 qPrintable(describe(report.items[0])));
    }
}

void TestBatchJournal::unidentifiedFilesAreNeverMoved()
{
    ScratchFolder tree;
    QTemporaryDir state;
    QVERIFY(tree.isValid() && state.isValid());
    makeNamed(tree.path(), u"a.jpg"_s);
    makeNamed(tree.path(), u"Holiday001.jpg"_s);
    BatchJournal journal(state.path());

    // A file the batch cannot look at cannot be told by its undo: the batch gets no journal
    // (and the window asks before it renames anything).
    platform::sys::faults::arm(platform::sys::SysCall::Stat, 1, EIO, true);
    const platform::FileResult begun
        = journal.begin(tree.path(), QStringList{u"a.jpg"_s}, QList<RenameOutcome>());
    platform::sys::faults::disarm();
    QCOMPARE(begun.code(), EIO);
    QVERIFY(journal.batches().isEmpty());

    // A journal that says a file of unknown identity now has a name is no order to move what
    // has that name.
    const JournalStep step{tree.path(), u"b.jpg"_s, {0, 0}, tree.path(), u"Holiday001.jpg"_s, {}};
    QVERIFY(journal.begin({step}));
    journal.stepDone(0, tree.path(), u"Holiday001.jpg"_s);
    journal.end();
    const std::optional<JournalBatch> batch = journal.newestToUndo();
    QVERIFY(batch);
    const UndoReport report = undoBatch(journal, *batch);
    QCOMPARE(::notBack(report, tree.path()), QStringList{u"Unidentified b.jpg"_s});
    QCOMPARE(snapshot(tree.path()), (QStringList{u"Holiday001.jpg"_s, u"a.jpg"_s}));

    // Nor is a number without a stamp: an interrupted batch whose plan gives a.jpg's inode
    // number to a file of another folder does not find a.jpg by it.
    make(join(tree.path(), u"other/"_s), {});
    const std::optional<SeenFile> a
        = seeFile(AT_FDCWD, platform::nativePath(join(tree.path(), u"a.jpg"_s)).constData());
    QVERIFY(a);
    {
        BatchJournal killed(state.path());
        QVERIFY(killed.begin({JournalStep{join(tree.path(), u"other"_s),
                                          u"mine.jpg"_s,
                                          a->identity,
                                          tree.path(),
                                          u"Trip.jpg"_s,
                                          {}}}));
    }
    const std::optional<JournalBatch> interrupted = journal.interruptedBatch();
    QVERIFY(interrupted);
    undoBatch(journal, *interrupted);
    QCOMPARE(snapshot(tree.path()), (QStringList{u"Holiday001.jpg"_s, u"a.jpg"_s, u"other/"_s}));
}

QTEST_GUILESS_MAIN(TestBatchJournal)
#include "tst_batchjournal.moc"
