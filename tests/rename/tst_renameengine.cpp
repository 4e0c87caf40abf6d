#include "platform/files/directoryindex.h"
#include "platform/files/fileattributes.h"
#include "platform/files/fileops.h"
#include "platform/files/findfile.h"
#include "platform/files/pathname.h"
#include "rename/folderaccess.h"
#include "rename/renameengine.h"
#include "rename/renamenames.h"
#include "support/mountedfs.h"
#include "support/testtree.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QTest>

#include <algorithm>
#include <dirent.h>
#include <fcntl.h>
#include <functional>
#include <grp.h>
#include <limits>
#include <optional>
#include <stdexcept>
#include <sys/stat.h>
#include <sys/wait.h>
#include <sys/xattr.h>
#include <unistd.h>

Q_DECLARE_METATYPE(RenameSettings)
Q_DECLARE_METATYPE(std::function<void()>)

using namespace Qt::StringLiterals;

namespace {

constexpr qint32 kMaxLong = std::numeric_limits<qint32>::max();

// Empty where the two trees lie on two file systems, else why a move between them tests nothing.
QString whyNotTwoFileSystems(const TestTree &disk, const TestTree &memory)
{
    if (!memory.isValid())
        return QStringLiteral("no tmpfs at /dev/shm");
    struct stat a, b;
    if (::stat(QFile::encodeName(disk.root()).constData(), &a) != 0
        || ::stat(QFile::encodeName(memory.root()).constData(), &b) != 0)
        return QStringLiteral("the test folders cannot be looked at");
    if (a.st_dev == b.st_dev)
        return QStringLiteral("the temporary folder and /dev/shm are one file system");
    return {};
}

// Settings of a batch: stub Holiday, and the defaults otherwise (three digits, increment 1,
// next available, no move).
struct Opt
{
    RenameSettings o;
    Opt() { o.stub = QStringLiteral("Holiday"); }
    Opt &stub(const QString &text) { return o.stub = text, *this; }
    Opt &digits(std::optional<int> count) { return o.digits = count, *this; }
    Opt &policy(DuplicatePolicy policy) { return o.policy = policy, *this; }
    Opt &increment(std::optional<qint32> step) { return o.increment = step, *this; }
    Opt &moveTo(const QString &target) { return o.moveTo = target, *this; }
    operator RenameSettings() const { return o; }
};

constexpr DuplicatePolicy kOverwrite = DuplicatePolicy::OverwriteExisting;
constexpr DuplicatePolicy kNextAvailable = DuplicatePolicy::NextAvailable;
constexpr DuplicatePolicy kFindHighest = DuplicatePolicy::FindHighestFree;

QString s(const char *text)
{
    return QString::fromUtf8(text);
}

QStringList list(std::initializer_list<const char *> names)
{
    QStringList result;
    for (const char *name : names)
        result << QString::fromUtf8(name);
    return result;
}

// Every file starts holding its own relative path, so the listing can show where each file
// came from: "new<-old" for a file that moved, the bare name for one that did not, "name@" for
// a symbolic link.
void createTree(TestTree &tree, const QStringList &entries)
{
    for (const QString &entry : entries) {
        if (entry.endsWith(QLatin1Char('/')))
            tree.create({entry});
        else
            tree.createFile(entry, entry.toUtf8());
    }
}

QStringList provenance(const TestTree &tree)
{
    QStringList result;
    for (const QString &entry : tree.listing()) {
        if (entry.endsWith(QLatin1Char('/'))) {
            result << entry;
            continue;
        }
        if (QFileInfo(tree.path(entry)).isSymLink()) {
            result << entry + QLatin1Char('@');
            continue;
        }
        const QString origin = QString::fromUtf8(tree.read(entry));
        result << (origin == entry ? entry : entry + QStringLiteral("<-") + origin);
    }
    return result;
}

// A relative target becomes a folder of the tree; an absolute one, or none, stays as it is.
RenameSettings inTree(RenameSettings settings, const TestTree &tree)
{
    if (settings.moveTo && !settings.moveTo->isEmpty()
        && !settings.moveTo->startsWith(QLatin1Char('/')))
        settings.moveTo = tree.root() + QLatin1Char('/') + *settings.moveTo;
    return settings;
}

// The folders on disk, except that looking up one name throws.
class ThrowingFolders : public DiskFolders
{
public:
    ThrowingFolders(platform::DirectoryIndex &index, QString name, std::function<void()> raise)
        : DiskFolders(index)
        , m_name(std::move(name))
        , m_raise(std::move(raise))
    { }

    std::optional<QString> find(const QString &folder, const QString &name) override
    {
        if (name == m_name)
            m_raise();
        return DiskFolders::find(folder, name);
    }

private:
    QString m_name;
    std::function<void()> m_raise;
};

// The batch command's loop: the batch is announced, then each file gets the running number.
qint32 runBatch(const QString &folder, const QStringList &files, const RenameSettings &options,
                qint32 start)
{
    platform::DirectoryIndex index;
    RenameEngine engine(index);
    engine.beginBatch(folder, files);
    qint32 number = start;
    for (const QString &file : files)
        engine.renameFile(options, folder, file, number);
    return number;
}

} // namespace

class TestRenameEngine : public QObject
{
    Q_OBJECT

private slots:
    void batch_data();
    void batch();
    void scannedNumber_data();
    void scannedNumber();
    void outcomes_data();
    void outcomes();
    void planIsTheBatch_data();
    void planIsTheBatch();
    void noPermissionIsTold();
    void failuresNoStepExpectsAreTold_data();
    void failuresNoStepExpectsAreTold();
    void readOnlyDestinationSurvivesOverwrite();
    void otherPathsToTheSourceSurviveOverwrite();
    void overwriteSparesFilesRenamedUnderAnotherPolicy();
    void overwriteKnowsTheBatchByIdentity_data();
    void overwriteKnowsTheBatchByIdentity();
    void overwriteSparesWhatItCopiedAfterAnotherRename();
    void findHighestCannotSeeHiddenNames();
    void keptScanNoticesChangesByOthers();
    void seesCaseVariantsMadeByOthers_data();
    void seesCaseVariantsMadeByOthers();
    void followsItsFolderReplacedDuringABatch();
    void movesAcrossFileSystems();
    void namesThatAreNotUtf8AreRenamed_data();
    void namesThatAreNotUtf8AreRenamed();
    void failedOverwriteAcrossFileSystemsKeepsTheOtherFile_data();
    void failedOverwriteAcrossFileSystemsKeepsTheOtherFile();
    void batchesOnFatThroughFuse();
};

void TestRenameEngine::batch_data()
{
    QTest::addColumn<QStringList>("initial");
    QTest::addColumn<RenameSettings>("options");
    QTest::addColumn<QString>("folder");
    QTest::addColumn<qint32>("start");
    QTest::addColumn<QStringList>("files");
    QTest::addColumn<QStringList>("expected");
    QTest::addColumn<qint32>("number");

    const QStringList img1 = list({"IMG_1.JPG"});
    const RenameSettings next = Opt().policy(kNextAvailable);
    const RenameSettings highest = Opt().policy(kFindHighest);
    const RenameSettings overwrite = Opt().policy(kOverwrite);

    // The new name.
    QTest::newRow("pads to three digits")
        << list({"IMG_0001.JPG"}) << RenameSettings(Opt()) << QString() << 1
        << list({"IMG_0001.JPG"}) << list({"Holiday001.JPG<-IMG_0001.JPG"}) << 2;
    QTest::newRow("advances by the increment")
        << img1 << RenameSettings(Opt().increment(5)) << QString() << 1 << img1
        << list({"Holiday001.JPG<-IMG_1.JPG"}) << 6;
    QTest::newRow("no padding writes plain decimal")
        << img1 << RenameSettings(Opt().digits(std::nullopt)) << QString() << 1 << img1
        << list({"Holiday1.JPG<-IMG_1.JPG"}) << 2;
    QTest::newRow("a longer number is never truncated")
        << img1 << RenameSettings(Opt()) << QString() << 1234 << img1
        << list({"Holiday1234.JPG<-IMG_1.JPG"}) << 1235;
    QTest::newRow("the sign goes before the zeros")
        << img1 << RenameSettings(Opt()) << QString() << -5 << img1
        << list({"Holiday-005.JPG<-IMG_1.JPG"}) << -4;
    QTest::newRow("the lowest number keeps all its digits")
        << img1 << RenameSettings(Opt()) << QString() << std::numeric_limits<qint32>::min() << img1
        << list({"Holiday-2147483648.JPG<-IMG_1.JPG"}) << std::numeric_limits<qint32>::min() + 1;
    QTest::newRow("zero digits write plain decimal")
        << img1 << RenameSettings(Opt().digits(0)) << QString() << 1 << img1
        << list({"Holiday1.JPG<-IMG_1.JPG"}) << 2;
    QTest::newRow("negative digits write plain decimal")
        << img1 << RenameSettings(Opt().digits(-2)) << QString() << 1 << img1
        << list({"Holiday1.JPG<-IMG_1.JPG"}) << 2;
    QTest::newRow("two digits pad to two")
        << list({"a.JPG", "b.JPG"}) << RenameSettings(Opt().digits(2)) << QString() << 1
        << list({"a.JPG"}) << list({"Holiday01.JPG<-a.JPG", "b.JPG"}) << 2;
    QTest::newRow("no extension leaves none")
        << list({"README"}) << RenameSettings(Opt()) << QString() << 1 << list({"README"})
        << list({"Holiday001<-README"}) << 2;
    QTest::newRow("only the last extension survives")
        << list({"archive.tar.gz"}) << RenameSettings(Opt()) << QString() << 1
        << list({"archive.tar.gz"}) << list({"Holiday001.gz<-archive.tar.gz"}) << 2;
    QTest::newRow("a blank in the stub is kept")
        << img1 << RenameSettings(Opt().stub(s("Holiday "))) << QString() << 1 << img1
        << list({"Holiday 001.JPG<-IMG_1.JPG"}) << 2;
    QTest::newRow("a source that is gone: nothing renamed, the number advances")
        << list({"other.JPG"}) << RenameSettings(Opt()) << QString() << 1 << list({"GONE.JPG"})
        << list({"other.JPG"}) << 2;
    QTest::newRow("no increment keeps the number")
        << img1 << RenameSettings(Opt().increment(std::nullopt)) << QString() << 1 << img1
        << list({"Holiday001.JPG<-IMG_1.JPG"}) << 1;
    QTest::newRow("an increment past the range is dropped")
        << img1 << RenameSettings(Opt()) << QString() << kMaxLong << img1
        << list({"Holiday2147483647.JPG<-IMG_1.JPG"}) << kMaxLong;

    // Characters a name cannot hold.
    QTest::newRow("a stub with a separator touches nothing beside that folder")
        << list({"IMG_1.JPG", "sub/"}) << RenameSettings(Opt().stub(s("sub/Holiday"))) << QString()
        << 1 << img1 << list({"IMG_1.JPG", "sub/"}) << 2;
    QTest::newRow("a stub with a NUL touches nothing")
        << list({"IMG_1.JPG", "Holi"})
        << RenameSettings(Opt().stub(QStringLiteral("Holi") + QChar(u'\0') + s("day"))) << QString()
        << 1 << img1 << list({"Holi", "IMG_1.JPG"}) << 2;
    QTest::newRow("a name too long for the file system fails, the number advances")
        << img1 << RenameSettings(Opt().stub(QString(300, QLatin1Char('h')))) << QString() << 1
        << img1 << img1 << 2;

    // The file's own name.
    QTest::newRow("own name: nothing happens, the number stays")
        << list({"Holiday001.JPG"}) << next << QString() << 1 << list({"Holiday001.JPG"})
        << list({"Holiday001.JPG"}) << 1;
    QTest::newRow("own name, then the next file finds the number taken")
        << list({"Holiday001.JPG", "IMG_2.JPG"}) << next << QString() << 1
        << list({"Holiday001.JPG", "IMG_2.JPG"})
        << list({"Holiday001.JPG", "Holiday002.JPG<-IMG_2.JPG"}) << 3;
    QTest::newRow("a case-only change keeps the name")
        << list({"HOLIDAY001.JPG"}) << next << QString() << 1 << list({"HOLIDAY001.JPG"})
        << list({"HOLIDAY001.JPG"}) << 1;

    // Next available.
    QTest::newRow("next available steps past taken names")
        << list({"Holiday001.JPG", "Holiday002.JPG", "IMG_1.JPG"}) << next << QString() << 1 << img1
        << list({"Holiday001.JPG", "Holiday002.JPG", "Holiday003.JPG<-IMG_1.JPG"}) << 4;
    QTest::newRow("next available counts a case variant as taken")
        << list({"holiday001.jpg", "IMG_1.JPG"}) << next << QString() << 1 << img1
        << list({"Holiday002.JPG<-IMG_1.JPG", "holiday001.jpg"}) << 3;
    QTest::newRow("next available counts a folder as taken")
        << list({"Holiday001.JPG/", "IMG_1.JPG"}) << next << QString() << 1 << img1
        << list({"Holiday001.JPG/", "Holiday002.JPG<-IMG_1.JPG"}) << 3;
    QTest::newRow("next available moves a later member of the series on")
        << list({"Holiday001.JPG", "Holiday002.JPG"}) << next << QString() << 1
        << list({"Holiday002.JPG"}) << list({"Holiday001.JPG", "Holiday003.JPG<-Holiday002.JPG"})
        << 4;
    QTest::newRow("next available stops at the top of the range")
        << list({"Holiday2147483646.JPG", "Holiday2147483647.JPG", "IMG_1.JPG"}) << next
        << QString() << kMaxLong - 1 << img1
        << list({"Holiday2147483646.JPG", "Holiday2147483647.JPG", "IMG_1.JPG"}) << kMaxLong;
    QTest::newRow("next available may take the top number")
        << list({"Holiday2147483646.JPG", "IMG_1.JPG"}) << next << QString() << kMaxLong - 1 << img1
        << list({"Holiday2147483646.JPG", "Holiday2147483647.JPG<-IMG_1.JPG"}) << kMaxLong;
    QTest::newRow("increment 0: each later file takes the next free number")
        << list({"IMG_1.JPG", "IMG_2.JPG", "IMG_3.JPG"})
        << RenameSettings(Opt().policy(kNextAvailable).increment(0)) << QString() << 1
        << list({"IMG_1.JPG", "IMG_2.JPG", "IMG_3.JPG"})
        << list({"Holiday001.JPG<-IMG_1.JPG", "Holiday002.JPG<-IMG_2.JPG",
                 "Holiday003.JPG<-IMG_3.JPG"})
        << 3;

    // Find highest free number.
    QTest::newRow("find highest continues above the highest")
        << list({"Holiday001.JPG", "Holiday007.JPG", "IMG_1.JPG"}) << highest << QString() << 1
        << img1 << list({"Holiday001.JPG", "Holiday007.JPG", "Holiday008.JPG<-IMG_1.JPG"}) << 9;
    QTest::newRow("find highest takes a free first choice")
        << list({"Holiday007.JPG", "IMG_1.JPG"}) << highest << QString() << 1 << img1
        << list({"Holiday001.JPG<-IMG_1.JPG", "Holiday007.JPG"}) << 2;
    QTest::newRow("find highest reads the number after blanks")
        << list({"Holiday 2010 trip.JPG", "Holiday001.JPG", "IMG_1.JPG"}) << highest << QString()
        << 1 << img1
        << list({"Holiday 2010 trip.JPG", "Holiday001.JPG", "Holiday2011.JPG<-IMG_1.JPG"}) << 2012;
    QTest::newRow("find highest counts a name without a number as 0")
        << list({"Holiday-005.JPG", "Holidays.JPG", "IMG_1.JPG"}) << highest << QString() << -5
        << img1 << list({"Holiday-005.JPG", "Holiday001.JPG<-IMG_1.JPG", "Holidays.JPG"}) << 2;
    QTest::newRow("find highest ignores other extensions")
        << list({"Holiday001.JPG", "Holiday005.png", "IMG_1.JPG"}) << highest << QString() << 1
        << img1 << list({"Holiday001.JPG", "Holiday002.JPG<-IMG_1.JPG", "Holiday005.png"}) << 3;
    QTest::newRow("find highest without extension looks at names without one")
        << list({"Holiday001", "Holiday004", "Holiday009.txt", "README"}) << highest << QString()
        << 1 << list({"README"})
        << list({"Holiday001", "Holiday004", "Holiday005<-README", "Holiday009.txt"}) << 6;
    QTest::newRow("find highest moves a later member of the series on")
        << list({"Holiday001.JPG", "Holiday002.JPG"}) << highest << QString() << 1
        << list({"Holiday002.JPG"}) << list({"Holiday001.JPG", "Holiday003.JPG<-Holiday002.JPG"})
        << 4;
    QTest::newRow("find highest passes over a number beyond the range")
        << list({"Holiday001.JPG", "Holiday99999999999.JPG", "IMG_1.JPG"}) << highest << QString()
        << 1 << img1
        << list({"Holiday001.JPG", "Holiday002.JPG<-IMG_1.JPG", "Holiday99999999999.JPG"}) << 3;
    // A folder takes the first choice without being listed, so the huge number is the scan's
    // first name whatever order the disk lists in.
    QTest::newRow("find highest counts a first name beyond the range as 0")
        << list({"Holiday000.JPG/", "Holiday99999999999.JPG", "IMG_1.JPG"}) << highest << QString()
        << 0 << img1
        << list({"Holiday000.JPG/", "Holiday001.JPG<-IMG_1.JPG", "Holiday99999999999.JPG"}) << 2;
    QTest::newRow("find highest passes over the top number")
        << list({"Holiday001.JPG", "Holiday2147483647.JPG", "IMG_1.JPG"}) << highest << QString()
        << 1 << img1
        << list({"Holiday001.JPG", "Holiday002.JPG<-IMG_1.JPG", "Holiday2147483647.JPG"}) << 3;
    QTest::newRow("find highest with increment 0 climbs for every file")
        << list({"Holiday001.JPG", "IMG_1.JPG", "IMG_2.JPG"})
        << RenameSettings(Opt().policy(kFindHighest).increment(0)) << QString() << 1
        << list({"IMG_1.JPG", "IMG_2.JPG"})
        << list({"Holiday001.JPG", "Holiday002.JPG<-IMG_1.JPG", "Holiday003.JPG<-IMG_2.JPG"}) << 3;
    QTest::newRow("find highest never counts a folder the batch moved into the series")
        << list({"Holiday001.JPG", "IMG_2.JPG", "IMG_9.JPG/"})
        << RenameSettings(Opt().policy(kFindHighest).increment(0)) << QString() << 1
        << list({"IMG_9.JPG", "IMG_2.JPG"})
        << list({"Holiday001.JPG", "Holiday002.JPG/", "IMG_2.JPG"}) << 2;
    QTest::newRow("find highest takes the stub as a pattern, the name literally")
        << list({"Hol?day001.JPG", "Holiday005.JPG", "IMG_1.JPG"})
        << RenameSettings(Opt().policy(kFindHighest).stub(s("Hol?day"))) << QString() << 1 << img1
        << list({"Hol?day001.JPG", "Hol?day006.JPG<-IMG_1.JPG", "Holiday005.JPG"}) << 7;

    // Overwrite existing.
    QTest::newRow("overwrite replaces a file outside the batch")
        << list({"Holiday001.JPG", "IMG_1.JPG"}) << overwrite << QString() << 1 << img1
        << list({"Holiday001.JPG<-IMG_1.JPG"}) << 2;
    QTest::newRow("overwrite spares a selected file that holds the name")
        << list({"Holiday001.JPG", "IMG_1.JPG"}) << overwrite << QString() << 1
        << list({"IMG_1.JPG", "Holiday001.JPG"})
        << list({"Holiday002.JPG<-Holiday001.JPG", "IMG_1.JPG"}) << 3;
    QTest::newRow("overwrite spares a selected file that kept its name")
        << list({"Holiday001.JPG", "IMG_1.JPG"}) << overwrite << QString() << 1
        << list({"Holiday001.JPG", "IMG_1.JPG"}) << list({"Holiday001.JPG", "IMG_1.JPG"}) << 2;
    QTest::newRow("overwrite with increment 0 spares what the batch produced")
        << list({"IMG_1.JPG", "IMG_2.JPG"}) << RenameSettings(Opt().policy(kOverwrite).increment(0))
        << QString() << 1 << list({"IMG_1.JPG", "IMG_2.JPG"})
        << list({"Holiday001.JPG<-IMG_1.JPG", "IMG_2.JPG"}) << 1;
    QTest::newRow("overwrite never takes a wildcard stub as a pattern")
        << list({"Holiday001.JPG", "IMG_1.JPG"})
        << RenameSettings(Opt().policy(kOverwrite).stub(s("Hol*"))) << QString() << 1 << img1
        << list({"Hol*001.JPG<-IMG_1.JPG", "Holiday001.JPG"}) << 2;
    QTest::newRow("overwrite keeps both case twins that hold the name")
        << list({"Holiday001.JPG", "IMG_1.JPG", "holiday001.jpg"}) << overwrite << QString() << 1
        << img1 << list({"Holiday001.JPG", "IMG_1.JPG", "holiday001.jpg"}) << 2;
    QTest::newRow("overwrite cannot delete a folder")
        << list({"Holiday001.JPG/", "IMG_1.JPG"}) << overwrite << QString() << 1 << img1
        << list({"Holiday001.JPG/", "IMG_1.JPG"}) << 2;

    // Moving.
    QTest::newRow("moves into the target")
        << list({"IMG_1.JPG", "Sorted/"}) << RenameSettings(Opt().moveTo(s("Sorted"))) << QString()
        << 1 << img1 << list({"Sorted/", "Sorted/Holiday001.JPG<-IMG_1.JPG"}) << 2;
    QTest::newRow("a trailing separator on the target makes no difference")
        << list({"IMG_1.JPG", "Sorted/"}) << RenameSettings(Opt().moveTo(s("Sorted/"))) << QString()
        << 1 << img1 << list({"Sorted/", "Sorted/Holiday001.JPG<-IMG_1.JPG"}) << 2;
    QTest::newRow("a target typed in other letter case finds its folder")
        << list({"IMG_1.JPG", "Sorted/"}) << RenameSettings(Opt().moveTo(s("sorted"))) << QString()
        << 1 << img1 << list({"Sorted/", "Sorted/Holiday001.JPG<-IMG_1.JPG"}) << 2;
    QTest::newRow("an empty target renames in place")
        << list({"IMG_1.JPG", "Sorted/"}) << RenameSettings(Opt().moveTo(QString())) << QString()
        << 1 << img1 << list({"Holiday001.JPG<-IMG_1.JPG", "Sorted/"}) << 2;
    QTest::newRow("a missing target: nothing renamed, no folder made, the number advances")
        << list({"IMG_1.JPG"}) << RenameSettings(Opt().moveTo(s("Missing"))) << QString() << 1
        << img1 << img1 << 2;
    QTest::newRow("next available looks in the target")
        << list({"Holiday002.JPG", "IMG_1.JPG", "Sorted/Holiday001.JPG"})
        << RenameSettings(Opt().moveTo(s("Sorted/"))) << QString() << 1 << img1
        << list({"Holiday002.JPG", "Sorted/", "Sorted/Holiday001.JPG",
                 "Sorted/Holiday002.JPG<-IMG_1.JPG"})
        << 3;
    QTest::newRow("find highest looks in the target")
        << list({"Holiday009.JPG", "IMG_1.JPG", "Sorted/Holiday001.JPG", "Sorted/Holiday004.JPG"})
        << RenameSettings(Opt().policy(kFindHighest).moveTo(s("Sorted"))) << QString() << 1 << img1
        << list({"Holiday009.JPG", "Sorted/", "Sorted/Holiday001.JPG", "Sorted/Holiday004.JPG",
                 "Sorted/Holiday005.JPG<-IMG_1.JPG"})
        << 6;
    QTest::newRow("overwrite replaces in the target, not beside the source")
        << list({"Holiday001.JPG", "IMG_1.JPG", "Sorted/Holiday001.JPG"})
        << RenameSettings(Opt().policy(kOverwrite).moveTo(s("Sorted"))) << QString() << 1 << img1
        << list({"Holiday001.JPG", "Sorted/", "Sorted/Holiday001.JPG<-IMG_1.JPG"}) << 2;
    QTest::newRow("a target naming the source folder another way keeps the name")
        << list({"Sorted/Holiday001.JPG"}) << RenameSettings(Opt().moveTo(s("Sorted/./")))
        << s("Sorted") << 1 << list({"Holiday001.JPG"})
        << list({"Sorted/", "Sorted/Holiday001.JPG"}) << 1;

    // A trailing period or blank is part of a name: such a name is a file or folder of its own.
    QTest::newRow("a name with a trailing period is its own file")
        << list({"IMG_1.JPG", "IMG_1.JPG."}) << RenameSettings(Opt()) << QString() << 1
        << list({"IMG_1.JPG."}) << list({"Holiday001<-IMG_1.JPG.", "IMG_1.JPG"}) << 2;
    QTest::newRow("a name with a trailing blank is its own file and keeps it in the extension")
        << list({"x.jpg", "x.jpg "}) << RenameSettings(Opt()) << QString() << 1 << list({"x.jpg "})
        << list({"Holiday001.jpg <-x.jpg ", "x.jpg"}) << 2;
    QTest::newRow("a folder with a trailing period is its own folder")
        << list({"Photos/IMG_1.JPG", "Photos./IMG_2.JPG"}) << RenameSettings(Opt()) << s("Photos.")
        << 1 << list({"IMG_2.JPG"})
        << list({"Photos./", "Photos./Holiday001.JPG<-Photos./IMG_2.JPG", "Photos/",
                 "Photos/IMG_1.JPG"})
        << 2;
    QTest::newRow("a target with a trailing period is its own folder")
        << list({"IMG_1.JPG", "Backup/", "Backup./"}) << RenameSettings(Opt().moveTo(s("Backup.")))
        << QString() << 1 << img1
        << list({"Backup./", "Backup./Holiday001.JPG<-IMG_1.JPG", "Backup/"}) << 2;
}

void TestRenameEngine::batch()
{
    QFETCH(QStringList, initial);
    QFETCH(RenameSettings, options);
    QFETCH(QString, folder);
    QFETCH(qint32, start);
    QFETCH(QStringList, files);
    QFETCH(QStringList, expected);
    QFETCH(qint32, number);

    TestTree tree;
    QVERIFY(tree.isValid());
    createTree(tree, initial);

    const qint32 reached = runBatch(tree.path(folder), files, inTree(options, tree), start);

    QCOMPARE(provenance(tree), expected);
    QCOMPARE(reached, number);
}

void TestRenameEngine::scannedNumber_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<std::optional<qint32>>("number");

    using N = std::optional<qint32>;
    QTest::newRow("leading zeros") << s("Holiday007.jpg") << N(7);
    QTest::newRow("plain") << s("Holiday12.jpg") << N(12);
    QTest::newRow("blanks anywhere are ignored") << s("Holiday 2010 trip.jpg") << N(2010);
    QTest::newRow("no number reads 0") << s("Holidayture.jpg") << N(0);
    QTest::newRow("an exponent counts") << s("Holiday1e5.jpg") << N(100000);
    QTest::newRow("a fraction rounds half to even") << s("Holiday2.5x") << N(2);
    QTest::newRow("hexadecimal") << s("Holiday&H1F.jpg") << N(31);
    QTest::newRow("beyond the range cannot be read") << s("Holiday99999999999.jpg") << N();
    QTest::newRow("a type suffix after a fraction cannot be read") << s("Holiday5.5%.jpg") << N();
}

void TestRenameEngine::scannedNumber()
{
    QFETCH(QString, name);
    QFETCH(std::optional<qint32>, number);
    QCOMPARE(naming::scannedNumber(name, 7), number);
}

void TestRenameEngine::outcomes_data()
{
    // One file of a batch, and what the step says happened to it.
    QTest::addColumn<QStringList>("entries");
    QTest::addColumn<QStringList>("batch"); // the first one is the file renamed
    QTest::addColumn<RenameSettings>("options");
    QTest::addColumn<qint32>("start");
    QTest::addColumn<RenameStatus>("status");
    QTest::addColumn<QString>("newName");
    QTest::addColumn<QString>("folder"); // relative to the tree; "." for its root
    QTest::addColumn<bool>("moved");
    QTest::addColumn<qint32>("raisedFrom"); // -1: not raised
    QTest::addColumn<QString>("replaced");
    QTest::addColumn<int>("error");

    const QStringList one = list({"IMG_1.JPG"});
    const QString longStub(300, u'x');
    QTest::newRow("renamed in place")
        << one << one << RenameSettings(Opt()) << 1 << RenameStatus::Renamed << s("Holiday001.JPG")
        << s(".") << false << -1 << QString() << 0;
    QTest::newRow("moved into the target")
        << list({"IMG_1.JPG", "sub/"}) << one << RenameSettings(Opt().moveTo(s("sub"))) << 1
        << RenameStatus::Renamed << s("Holiday001.JPG") << s("sub") << true << -1 << QString() << 0;
    QTest::newRow("number raised past taken names")
        << list({"IMG_1.JPG", "Holiday001.JPG", "Holiday002.JPG"}) << one
        << RenameSettings(Opt().policy(kNextAvailable)) << 1 << RenameStatus::Renamed
        << s("Holiday003.JPG") << s(".") << false << 1 << QString() << 0;
    QTest::newRow("highest free number")
        << list({"IMG_1.JPG", "Holiday001.JPG", "Holiday007.JPG"}) << one
        << RenameSettings(Opt().policy(kFindHighest)) << 1 << RenameStatus::Renamed
        << s("Holiday008.JPG") << s(".") << false << 1 << QString() << 0;
    QTest::newRow("other file replaced")
        << list({"IMG_1.JPG", "Holiday001.JPG"}) << one << RenameSettings(Opt().policy(kOverwrite))
        << 1 << RenameStatus::Renamed << s("Holiday001.JPG") << s(".") << false << -1
        << s("Holiday001.JPG") << 0;
    QTest::newRow("name taken by a file of the batch")
        << list({"IMG_1.JPG", "Holiday001.JPG"}) << list({"IMG_1.JPG", "Holiday001.JPG"})
        << RenameSettings(Opt().policy(kOverwrite)) << 1 << RenameStatus::NameTakenByBatch
        << s("Holiday001.JPG") << s(".") << false << -1 << QString() << 0;
    QTest::newRow("already named so")
        << list({"Holiday001.JPG"}) << list({"Holiday001.JPG"}) << RenameSettings(Opt()) << 1
        << RenameStatus::SameName << s("Holiday001.JPG") << s(".") << false << -1 << QString() << 0;
    QTest::newRow("stub with a slash")
        << one << one << RenameSettings(Opt().stub(s("a/b"))) << 1 << RenameStatus::StubLeavesFolder
        << QString() << QString() << false << -1 << QString() << 0;
    QTest::newRow("name too long")
        << one << one << RenameSettings(Opt().stub(longStub)) << 1 << RenameStatus::NameTooLong
        << QString() << QString() << false << -1 << QString() << 0;
    QTest::newRow("numbers used up")
        << list({"IMG_1.JPG", "Holiday2147483647.JPG"}) << one
        << RenameSettings(Opt().policy(kNextAvailable)) << kMaxLong << RenameStatus::NumbersUsedUp
        << s("Holiday2147483647.JPG") << s(".") << false << -1 << QString() << 0;
    QTest::newRow("source gone") << list({"other.JPG"}) << one << RenameSettings(Opt()) << 1
                                 << RenameStatus::SourceGone << s("Holiday001") << s(".") << false
                                 << -1 << QString() << ENOENT;
    QTest::newRow("target folder missing")
        << one << one << RenameSettings(Opt().moveTo(s("nowhere"))) << 1
        << RenameStatus::TargetFolderMissing << s("Holiday001.JPG") << s("nowhere") << true << -1
        << QString() << ENOENT;
    QTest::newRow("file system refused: a folder under the name")
        << list({"IMG_1.JPG", "Holiday001.JPG/"}) << one << RenameSettings(Opt().policy(kOverwrite))
        << 1 << RenameStatus::FileSystemRefused << s("Holiday001.JPG") << s(".") << false << -1
        << QString() << EISDIR;
}

void TestRenameEngine::outcomes()
{
    QFETCH(QStringList, entries);
    QFETCH(QStringList, batch);
    QFETCH(RenameSettings, options);
    QFETCH(qint32, start);
    QFETCH(RenameStatus, status);
    QFETCH(QString, newName);
    QFETCH(QString, folder);
    QFETCH(bool, moved);
    QFETCH(qint32, raisedFrom);
    QFETCH(QString, replaced);
    QFETCH(int, error);
    TestTree tree;
    createTree(tree, entries);
    platform::DirectoryIndex index;
    RenameEngine engine(index);
    engine.beginBatch(tree.root(), batch);
    qint32 number = start;
    const RenameOutcome outcome
        = engine.renameFile(inTree(options, tree), tree.root(), batch.first(), number);
    QCOMPARE(outcome.status, status);
    QCOMPARE(bool(outcome), status == RenameStatus::Renamed);
    QCOMPARE(outcome.newName, newName);
    const QString folderPath = folder.isEmpty() ? QString()
        : folder == u'.'                        ? tree.root()
                                                : tree.path(folder);
    QCOMPARE(outcome.folder, folderPath);
    QCOMPARE(outcome.moved, moved);
    QCOMPARE(outcome.numberRaised, raisedFrom >= 0);
    if (raisedFrom >= 0)
        QCOMPARE(outcome.raisedFrom, raisedFrom);
    QCOMPARE(outcome.replaced, replaced);
    QCOMPARE(outcome.error.code(), error);
    if (error != 0)
        QVERIFY(!outcome.error.message().isEmpty());
}

void TestRenameEngine::planIsTheBatch_data()
{
    QTest::addColumn<DuplicatePolicy>("policy");
    QTest::newRow("overwrite existing") << kOverwrite;
    QTest::newRow("next available") << kNextAvailable;
    QTest::newRow("find highest free number") << kFindHighest;
}

void TestRenameEngine::planIsTheBatch()
{
    // Random folders: the batch's files, names of the series in several spellings, widths and
    // extensions, other files, folders and hidden files under series names, a move target with
    // names of its own. For each, the plan made first must be what the batch then does, file
    // by file. VARNOKE_PLAN_SEED gives another run.
    QFETCH(DuplicatePolicy, policy);
    const quint32 seed = qEnvironmentVariableIsSet("VARNOKE_PLAN_SEED")
        ? quint32(qEnvironmentVariableIntValue("VARNOKE_PLAN_SEED"))
        : 20261225u + quint32(policy);
    QRandomGenerator random(seed);
    const auto pick = [&random](const QStringList &from) {
        return from[int(random.bounded(quint32(from.size())))];
    };
    const QStringList stubs = list({"Holiday", "holiday", "HOLIDAY", "Trip"});
    const QStringList extensions = list({"JPG", "jpg", "Jpg", "png", ""});
    for (int round = 0; round < 100; ++round) {
        TestTree tree;
        const bool moving = random.bounded(3) == 0;
        QStringList entries;
        if (moving)
            entries << s("target/");
        const auto withExtension = [](const QString &base, const QString &extension) {
            return extension.isEmpty() ? base : base + u'.' + extension;
        };
        const auto seriesName = [&] {
            const int width = int(random.bounded(1, 5));
            return QString(pick(stubs)
                           + QString::number(random.bounded(0, 40)).rightJustified(width, u'0'));
        };
        QStringList batch;
        const int files = int(random.bounded(1, 60));
        for (int i = 0; i < files; ++i) {
            const QString name = withExtension(u"IMG_"_s + QString::number(i), pick(extensions));
            if (!entries.contains(name))
                entries << name;
        }
        const int others = int(random.bounded(0, 120));
        for (int i = 0; i < others; ++i) {
            QString name = withExtension(seriesName(), pick(extensions));
            switch (random.bounded(8)) {
            case 0:
                name = u'.' + name; // hidden
                break;
            case 1:
                name += u'/'; // a folder
                break;
            case 2:
                name = u"notes"_s + QString::number(i) + u".txt"_s;
                break;
            case 3:
                if (moving)
                    name = u"target/"_s + name;
                break;
            case 4:
                name += u'|'; // a pipe, made below: it holds its name, and is no file of the list
                break;
            default:
                break;
            }
            if (!entries.contains(name) && !entries.contains(name + u'/')
                && !entries.contains(name.chopped(name.endsWith(u'/') ? 1 : 0)))
                entries << name;
        }
        QStringList pipes;
        for (const QString &entry : std::as_const(entries)) {
            if (entry.endsWith(u'|'))
                pipes << entry.chopped(1);
        }
        entries.removeIf([](const QString &entry) { return entry.endsWith(u'|'); });
        createTree(tree, entries);
        for (const QString &pipe : std::as_const(pipes)) {
            // A name the tree holds already stays what it is.
            if (::mkfifo(platform::nativePath(tree.path(pipe)).constData(), 0644) != 0)
                QCOMPARE(errno, EEXIST);
        }
        // Some files hidden by an attribute of their own rather than by their names.
        const QByteArray hidden = "0x2";
        for (const QString &entry : std::as_const(entries)) {
            if (!entry.endsWith(u'/') && random.bounded(8) == 0)
                QCOMPARE(::lsetxattr(platform::nativePath(tree.path(entry)).constData(),
                                     "user.DOSATTRIB", hidden.constData(), size_t(hidden.size()),
                                     0),
                         0);
        }
        for (const QString &entry : std::as_const(entries)) {
            if (!entry.endsWith(u'/') && !entry.contains(u'/') && random.bounded(3) != 0)
                batch << entry;
        }
        std::shuffle(batch.begin(), batch.end(), random);
        if (batch.isEmpty())
            continue;

        // Drawn in this order, so that a seed makes the same batch as it always did.
        const QString stub = pick(stubs);
        const bool padded = random.bounded(2) != 0;
        const int digits = int(random.bounded(1, 5));
        RenameSettings options = Opt()
                                     .stub(stub)
                                     .digits(padded ? std::optional<int>(digits) : std::nullopt)
                                     .policy(policy)
                                     .increment(qint32(random.bounded(0, 4)));
        if (moving)
            options.moveTo = tree.path(s("target"));
        const qint32 start = qint32(random.bounded(1, 30));

        const QList<RenameOutcome> plan = RenameEngine::plan(options, tree.root(), batch, start);
        platform::DirectoryIndex index;
        RenameEngine engine(index);
        engine.beginBatch(tree.root(), batch);
        qint32 number = start;
        QCOMPARE(plan.size(), batch.size());
        for (qsizetype i = 0; i < batch.size(); ++i) {
            const RenameOutcome done = engine.renameFile(options, tree.root(), batch[i], number);
            const RenameOutcome &planned = plan[i];
            const QByteArray where
                = QStringLiteral("seed %1, round %2, file %3 (%4): planned %5 %6, done %7 %8")
                      .arg(seed)
                      .arg(round)
                      .arg(i)
                      .arg(batch[i])
                      .arg(int(planned.status))
                      .arg(planned.newName)
                      .arg(int(done.status))
                      .arg(done.newName)
                      .toUtf8();
            QVERIFY2(planned.status == done.status, where.constData());
            QVERIFY2(planned.newName == done.newName, where.constData());
            QVERIFY2(planned.folder == done.folder, where.constData());
            QVERIFY2(planned.moved == done.moved, where.constData());
            QVERIFY2(planned.numberRaised == done.numberRaised, where.constData());
            QVERIFY2(planned.raisedFrom == done.raisedFrom, where.constData());
            QVERIFY2(planned.replaced == done.replaced, where.constData());
            QVERIFY2(planned.error.code() == done.error.code(), where.constData());
        }
    }
}

void TestRenameEngine::noPermissionIsTold()
{
    // A folder the user may not write to: the step says so (as a user without privileges: root,
    // who may write anywhere, runs it as another user; anyone else as themselves).
    TestTree tree;
    createTree(tree, list({"locked/IMG_1.JPG"}));
    const QString locked = tree.path(s("locked"));
    QVERIFY(::chmod(platform::nativePath(tree.root()).constData(), 0755) == 0);
    QVERIFY(::chmod(platform::nativePath(locked).constData(), 0555) == 0);
    const pid_t pid = ::fork();
    if (pid == 0) {
        if (::geteuid() == 0
            && (::setgroups(0, nullptr) != 0 || ::setresgid(65534, 65534, 65534) != 0
                || ::setresuid(65534, 65534, 65534) != 0))
            ::_exit(125);
        platform::DirectoryIndex index;
        RenameEngine engine(index);
        engine.beginBatch(locked, list({"IMG_1.JPG"}));
        qint32 number = 1;
        const RenameOutcome outcome = engine.renameFile(Opt(), locked, s("IMG_1.JPG"), number);
        ::_exit(outcome.status == RenameStatus::NoPermission && outcome.error.code() == EACCES
                    ? 0
                    : 1 + int(outcome.status));
    }
    int status = -1;
    QCOMPARE(::waitpid(pid, &status, 0), pid);
    QVERIFY(::chmod(platform::nativePath(locked).constData(), 0755) == 0);
    QVERIFY(WIFEXITED(status));
    QCOMPARE(WEXITSTATUS(status), 0);
    QCOMPARE(tree.listing(), list({"locked/", "locked/IMG_1.JPG"}));
}

void TestRenameEngine::failuresNoStepExpectsAreTold_data()
{
    QTest::addColumn<std::function<void()>>("raise");
    QTest::addColumn<RenameStatus>("status");
    QTest::addColumn<int>("error");
    QTest::addColumn<QString>("logged"); // a pattern of the message; empty for none

    QTest::newRow("memory running out is a refusal")
        << std::function<void()>([] { throw std::bad_alloc(); }) << RenameStatus::FileSystemRefused
        << ENOMEM << QString();
    QTest::newRow("a standard exception is unexpected, logged with what it says")
        << std::function<void()>([] { throw std::runtime_error("the index fell apart"); })
        << RenameStatus::Unexpected << 0
        << u"renaming IMG_1\\.JPG failed unexpectedly: the index fell apart$"_s;
    QTest::newRow("any other exception is unexpected, logged")
        << std::function<void()>([] { throw 42; }) << RenameStatus::Unexpected << 0
        << u"renaming IMG_1\\.JPG failed unexpectedly: an exception of no standard type$"_s;
}

void TestRenameEngine::failuresNoStepExpectsAreTold()
{
    // The step that throws is abandoned with its outcome, and the batch goes on.
    QFETCH(std::function<void()>, raise);
    QFETCH(RenameStatus, status);
    QFETCH(int, error);
    QFETCH(QString, logged);
    TestTree tree;
    createTree(tree, list({"IMG_1.JPG", "IMG_2.JPG"}));
    platform::DirectoryIndex index;
    ThrowingFolders folders(index, s("IMG_1.JPG"), raise);
    RenameEngine engine(folders);
    engine.beginBatch(tree.root(), list({"IMG_1.JPG", "IMG_2.JPG"}));

    if (!logged.isEmpty())
        QTest::ignoreMessage(QtCriticalMsg, QRegularExpression(logged));
    qint32 number = 1;
    const RenameOutcome failed = engine.renameFile(Opt(), tree.root(), s("IMG_1.JPG"), number);
    QCOMPARE(failed.status, status);
    QCOMPARE(failed.error.code(), error);
    QCOMPARE(engine.renameFile(Opt(), tree.root(), s("IMG_2.JPG"), number).status,
             RenameStatus::Renamed);
    QCOMPARE(provenance(tree), list({"Holiday001.JPG<-IMG_2.JPG", "IMG_1.JPG"}));
}

void TestRenameEngine::readOnlyDestinationSurvivesOverwrite()
{
    TestTree tree;
    createTree(tree, list({"Holiday001.JPG", "IMG_1.JPG"}));
    QVERIFY(platform::SetFileAttributesA(tree.path(s("Holiday001.JPG")),
                                         platform::FILE_ATTRIBUTE_READONLY));

    const qint32 reached = runBatch(tree.root(), list({"IMG_1.JPG"}), Opt().policy(kOverwrite), 1);

    QCOMPARE(provenance(tree), list({"Holiday001.JPG", "IMG_1.JPG"}));
    QCOMPARE(reached, 2);
}

void TestRenameEngine::otherPathsToTheSourceSurviveOverwrite()
{
    // A linked folder shows the source under a second path; a hard link gives it a second
    // name. Neither is a file the batch may delete.
    TestTree tree;
    createTree(tree, list({"real/Holiday001.JPG", "real/IMG_1.JPG"}));
    QVERIFY(QFile::link(tree.path(s("real")), tree.path(s("alias"))));
    QCOMPARE(::link(QFile::encodeName(tree.path(s("real/IMG_1.JPG"))).constData(),
                    QFile::encodeName(tree.path(s("real/Holiday002.JPG"))).constData()),
             0);
    const RenameSettings options = inTree(Opt().policy(kOverwrite).moveTo(s("alias")), tree);

    platform::DirectoryIndex index;
    RenameEngine engine(index);
    qint32 number = 1;
    engine.renameFile(options, tree.path(s("real")), s("Holiday001.JPG"), number);
    QCOMPARE(number, 2);
    engine.renameFile(options, tree.path(s("real")), s("IMG_1.JPG"), number);
    QCOMPARE(number, 3);

    QCOMPARE(provenance(tree),
             list({"alias@", "real/", "real/Holiday001.JPG", "real/Holiday002.JPG<-real/IMG_1.JPG",
                   "real/IMG_1.JPG"}));
}

void TestRenameEngine::overwriteSparesFilesRenamedUnderAnotherPolicy()
{
    // The names a batch gave are kept only under "Overwrite existing": a file the batch renamed
    // under another policy before is still one of its files, never the one replaced.
    TestTree tree;
    createTree(tree, list({"IMG_1.JPG", "IMG_2.JPG"}));
    platform::DirectoryIndex index;
    RenameEngine engine(index);
    engine.beginBatch(tree.root(), list({"IMG_1.JPG", "IMG_2.JPG"}));
    qint32 number = 1;
    QCOMPARE(engine
                 .renameFile(inTree(Opt().policy(kNextAvailable), tree), tree.root(),
                             s("IMG_1.JPG"), number)
                 .status,
             RenameStatus::Renamed);
    number = 1;
    QCOMPARE(
        engine
            .renameFile(inTree(Opt().policy(kOverwrite), tree), tree.root(), s("IMG_2.JPG"), number)
            .status,
        RenameStatus::NameTakenByBatch);
    QCOMPARE(provenance(tree), list({"Holiday001.JPG<-IMG_1.JPG", "IMG_2.JPG"}));
}

// When another program (a second copy of this one, say) renames a file of the batch onto the
// name the batch is about to take: before the batch begins, once the batch's identities were
// taken but before it begins, or after it began.
namespace {
enum class OtherRename { BeforeBegin, AfterIdentities, AfterBegin };
}
Q_DECLARE_METATYPE(OtherRename)

void TestRenameEngine::overwriteKnowsTheBatchByIdentity_data()
{
    QTest::addColumn<QString>("moved"); // what the other program renames onto Holiday001.JPG
    QTest::addColumn<OtherRename>("when");
    QTest::addColumn<RenameStatus>("status"); // of a.JPG's step, number 1
    QTest::addColumn<QStringList>("expected");

    const QStringList spared
        = list({"Holiday001.JPG<-b.JPG", "Holiday003.JPG<-c.JPG", "a.JPG", "x.JPG"});
    QTest::newRow("a batch file renamed onto the new name since the batch began stays")
        << s("b.JPG") << OtherRename::AfterBegin << RenameStatus::NameTakenByBatch << spared;
    QTest::newRow("identities handed to the batch count, not the names it begins with")
        << s("b.JPG") << OtherRename::AfterIdentities << RenameStatus::NameTakenByBatch << spared;
    QTest::newRow("a batch file gone when the batch begins may be any file: nothing is replaced")
        << s("b.JPG") << OtherRename::BeforeBegin << RenameStatus::NameTakenByBatch << spared;
    QTest::newRow("a file outside the batch renamed onto the new name is replaced")
        << s("x.JPG") << OtherRename::AfterBegin << RenameStatus::Renamed
        << list({"Holiday001.JPG<-a.JPG", "Holiday002.JPG<-b.JPG", "Holiday003.JPG<-c.JPG"});
}

void TestRenameEngine::overwriteKnowsTheBatchByIdentity()
{
    QFETCH(QString, moved);
    QFETCH(OtherRename, when);
    QFETCH(RenameStatus, status);
    QFETCH(QStringList, expected);

    TestTree tree;
    createTree(tree, list({"a.JPG", "b.JPG", "c.JPG", "x.JPG"}));
    const QStringList files = list({"a.JPG", "b.JPG", "c.JPG"});
    const auto otherRename = [&] {
        QCOMPARE(::rename(QFile::encodeName(tree.path(moved)).constData(),
                          QFile::encodeName(tree.path(s("Holiday001.JPG"))).constData()),
                 0);
    };
    QList<platform::FileIdentity> identities;
    for (const QString &file : files) {
        struct stat st;
        QCOMPARE(::lstat(QFile::encodeName(tree.path(file)).constData(), &st), 0);
        identities.append({quint64(st.st_dev), quint64(st.st_ino)});
    }

    platform::DirectoryIndex index;
    RenameEngine engine(index);
    if (when != OtherRename::AfterBegin)
        otherRename();
    if (when == OtherRename::AfterIdentities)
        engine.beginBatch(tree.root(), files, identities);
    else
        engine.beginBatch(tree.root(), files);
    if (when == OtherRename::AfterBegin)
        otherRename();
    const RenameSettings options = Opt().policy(kOverwrite);
    qint32 number = 1;
    QCOMPARE(engine.renameFile(options, tree.root(), s("a.JPG"), number).status, status);
    engine.renameFile(options, tree.root(), s("b.JPG"), number);
    engine.renameFile(options, tree.root(), s("c.JPG"), number);

    QCOMPARE(provenance(tree), expected);
    QCOMPARE(number, 4);
}

void TestRenameEngine::overwriteSparesWhatItCopiedAfterAnotherRename()
{
    // A move to another file system makes a new file: it is the batch's own under the name
    // another program gives it as well.
    TestTree disk;
    TestTree memory(s("/dev/shm"));
    if (const QString why = whyNotTwoFileSystems(disk, memory); !why.isEmpty())
        QSKIP(qPrintable(why));
    createTree(memory, list({"IMG_1.JPG", "IMG_2.JPG"}));
    const RenameSettings options = Opt().policy(kOverwrite).moveTo(disk.root());

    platform::DirectoryIndex index;
    RenameEngine engine(index);
    engine.beginBatch(memory.root(), list({"IMG_1.JPG", "IMG_2.JPG"}));
    qint32 number = 1;
    QCOMPARE(engine.renameFile(options, memory.root(), s("IMG_1.JPG"), number).status,
             RenameStatus::Renamed);
    QCOMPARE(::rename(QFile::encodeName(disk.path(s("Holiday001.JPG"))).constData(),
                      QFile::encodeName(disk.path(s("Holiday002.JPG"))).constData()),
             0);
    QCOMPARE(engine.renameFile(options, memory.root(), s("IMG_2.JPG"), number).status,
             RenameStatus::NameTakenByBatch);

    QCOMPARE(provenance(disk), list({"Holiday002.JPG<-IMG_1.JPG"}));
    QCOMPARE(provenance(memory), list({"IMG_2.JPG"}));
}

void TestRenameEngine::findHighestCannotSeeHiddenNames()
{
    // A hidden file holds the number the scan arrives at; the rename then fails rather than
    // replace it, and the number still advances.
    TestTree tree;
    createTree(tree, list({"Holiday001.JPG", "Holiday002.JPG", "IMG_1.JPG"}));
    const QByteArray hidden = QFile::encodeName(tree.path(s("Holiday002.JPG")));
    if (::setxattr(hidden.constData(), "user.DOSATTRIB", "0x2", 3, 0) != 0)
        QSKIP("the file system keeps no user extended attributes");

    const qint32 reached
        = runBatch(tree.root(), list({"IMG_1.JPG"}), Opt().policy(kFindHighest), 1);

    QCOMPARE(provenance(tree), list({"Holiday001.JPG", "Holiday002.JPG", "IMG_1.JPG"}));
    QCOMPARE(reached, 3);
}

void TestRenameEngine::keptScanNoticesChangesByOthers()
{
    // With increment 0 every file collides and the scan is asked again each time; what another
    // program adds to the folder in between still counts. On tmpfs a folder's size counts its
    // entries, so the change shows even within one tick of the file system's clock.
    TestTree tree(QDir(s("/dev/shm")).exists() ? s("/dev/shm") : QString());
    QVERIFY(tree.isValid());
    createTree(tree, list({"Holiday005.JPG", "IMG_1.JPG", "IMG_2.JPG", "IMG_3.JPG"}));
    const RenameSettings options = Opt().policy(kFindHighest).increment(0);
    const QStringList files = list({"IMG_1.JPG", "IMG_2.JPG", "IMG_3.JPG"});

    platform::DirectoryIndex index;
    RenameEngine engine(index);
    engine.beginBatch(tree.root(), files);
    qint32 number = 5;
    engine.renameFile(options, tree.root(), files[0], number);
    QCOMPARE(number, 6);
    engine.renameFile(options, tree.root(), files[1], number);
    QCOMPARE(number, 7);
    tree.createFile(s("Holiday050.JPG"), "Holiday050.JPG");
    engine.renameFile(options, tree.root(), files[2], number);
    QCOMPARE(number, 51);

    QCOMPARE(provenance(tree),
             list({"Holiday005.JPG", "Holiday006.JPG<-IMG_1.JPG", "Holiday007.JPG<-IMG_2.JPG",
                   "Holiday050.JPG", "Holiday051.JPG<-IMG_3.JPG"}));
}

void TestRenameEngine::seesCaseVariantsMadeByOthers_data()
{
    QTest::addColumn<bool>("oneBatch");

    QTest::newRow("between two files of a batch") << true;
    QTest::newRow("between two batches") << false;
}

void TestRenameEngine::seesCaseVariantsMadeByOthers()
{
    // Another program takes the next name in other letters while the files are renamed; the
    // engine counts it as taken, wherever it came in.
    QFETCH(bool, oneBatch);
    TestTree tree;
    createTree(tree, list({"IMG_1.JPG", "IMG_2.JPG"}));
    const RenameSettings options = Opt().policy(kNextAvailable);

    platform::DirectoryIndex index;
    RenameEngine engine(index);
    engine.beginBatch(tree.root(),
                      oneBatch ? list({"IMG_1.JPG", "IMG_2.JPG"}) : list({"IMG_1.JPG"}));
    qint32 number = 1;
    QVERIFY(engine.renameFile(options, tree.root(), s("IMG_1.JPG"), number));
    tree.createFile(s("holiday002.jpg"), "holiday002.jpg");
    if (!oneBatch)
        engine.beginBatch(tree.root(), list({"IMG_2.JPG"}));
    QVERIFY(engine.renameFile(options, tree.root(), s("IMG_2.JPG"), number));

    QCOMPARE(number, 4);
    QCOMPARE(provenance(tree),
             list({"Holiday001.JPG<-IMG_1.JPG", "Holiday003.JPG<-IMG_2.JPG", "holiday002.jpg"}));
    // With its last file done the batch keeps nothing of the folder open.
    int open = 0;
    const QString folder = QFileInfo(tree.root()).canonicalFilePath();
    const QDir fds(s("/proc/self/fd"));
    for (const QString &fd : fds.entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot))
        open += QFileInfo(fds.filePath(fd)).symLinkTarget() == folder ? 1 : 0;
    QCOMPARE(open, 0);
}

void TestRenameEngine::followsItsFolderReplacedDuringABatch()
{
    // The folder is moved away in the middle of a batch and another one takes its name: the
    // rest of the batch works in the folder the name leads to, as every lookup does.
    TestTree tree;
    createTree(tree, list({"dir/IMG_1.JPG", "dir/IMG_2.JPG"}));
    const QString dir = tree.path(s("dir"));
    const QStringList files = list({"IMG_1.JPG", "IMG_2.JPG"});

    platform::DirectoryIndex index;
    RenameEngine engine(index);
    engine.beginBatch(dir, files);
    qint32 number = 1;
    QVERIFY(engine.renameFile(Opt(), dir, files[0], number));
    QVERIFY(QDir().rename(dir, tree.path(s("old"))));
    tree.createFile(s("dir/IMG_2.JPG"), "new/IMG_2.JPG");
    QVERIFY(engine.renameFile(Opt(), dir, files[1], number));

    QCOMPARE(provenance(tree),
             list({"dir/", "dir/Holiday002.JPG<-new/IMG_2.JPG", "old/",
                   "old/Holiday001.JPG<-dir/IMG_1.JPG", "old/IMG_2.JPG<-dir/IMG_2.JPG"}));
}

void TestRenameEngine::movesAcrossFileSystems()
{
    TestTree disk;
    TestTree memory(s("/dev/shm"));
    if (const QString why = whyNotTwoFileSystems(disk, memory); !why.isEmpty())
        QSKIP(qPrintable(why));

    createTree(memory, list({"IMG_1.JPG", "IMG_2.JPG"}));
    createTree(disk, list({"Holiday001.JPG"}));
    const RenameSettings options = Opt().moveTo(disk.root());

    const qint32 reached = runBatch(memory.root(), list({"IMG_1.JPG", "IMG_2.JPG"}), options, 1);

    QCOMPARE(reached, 4);
    QCOMPARE(memory.listing(), QStringList());
    QCOMPARE(provenance(disk),
             list({"Holiday001.JPG", "Holiday002.JPG<-IMG_1.JPG", "Holiday003.JPG<-IMG_2.JPG"}));
}

void TestRenameEngine::failedOverwriteAcrossFileSystemsKeepsTheOtherFile_data()
{
    QTest::addColumn<QString>("kind"); // of the source
    QTest::addColumn<bool>("replaced");

    QTest::newRow("a file that fits replaces the other") << s("small") << true;
    QTest::newRow("a full target file system keeps the other file") << s("large") << false;
    QTest::newRow("a FIFO cannot move and keeps the other file") << s("fifo") << false;
    QTest::newRow("a link cannot move and keeps the other file") << s("link") << false;
}

void TestRenameEngine::failedOverwriteAcrossFileSystemsKeepsTheOtherFile()
{
    QFETCH(QString, kind);
    QFETCH(bool, replaced);

    // The other file goes only when the moved one takes its name; a move that fails before
    // that, here on another file system, leaves it as it was.
    const MountedFileSystem small = MountedFileSystem::tmpfs("size=64k");
    if (!small.isValid())
        QSKIP(qPrintable(small.skipReason()));
    TestTree disk;
    TestTree target(small.root());
    createTree(target, list({"Holiday001.JPG"}));
    const QString source = disk.path(s("IMG_1.JPG"));
    if (kind == QLatin1String("small")) {
        createTree(disk, list({"IMG_1.JPG"}));
    } else if (kind == QLatin1String("large")) {
        disk.createFile(s("IMG_1.JPG"), QByteArray(qsizetype(256) * 1024, 'x'));
    } else if (kind == QLatin1String("fifo")) {
        QCOMPARE(::mkfifo(QFile::encodeName(source).constData(), 0644), 0);
    } else {
        createTree(disk, list({"photo.JPG"}));
        QVERIFY(QFile::link(disk.path(s("photo.JPG")), source));
    }
    const QStringList before = disk.listing();

    const qint32 reached = runBatch(disk.root(), list({"IMG_1.JPG"}),
                                    Opt().policy(kOverwrite).moveTo(target.root()), 1);

    QCOMPARE(reached, 2);
    if (replaced) {
        QCOMPARE(provenance(target), list({"Holiday001.JPG<-IMG_1.JPG"}));
        QCOMPARE(disk.listing(), QStringList());
    } else {
        QCOMPARE(provenance(target), list({"Holiday001.JPG"}));
        QCOMPARE(disk.listing(), before);
    }
}

void TestRenameEngine::batchesOnFatThroughFuse()
{
    // A file system with neither no-replace renames nor hard links nor modes: renames in place
    // and moves onto it work, and a taken name is never replaced but by "Overwrite existing".
    const MountedFileSystem fat = MountedFileSystem::fat();
    if (!fat.isValid())
        QSKIP(qPrintable(fat.skipReason()));
    TestTree card(fat.root());
    TestTree disk;
    createTree(card, list({"Holiday002.JPG", "IMG_1.JPG", "IMG_2.JPG"}));
    createTree(disk, list({"IMG_3.JPG", "IMG_4.JPG"}));

    QCOMPARE(runBatch(card.root(), list({"IMG_1.JPG", "IMG_2.JPG"}), Opt(), 1), 4);
    QCOMPARE(provenance(card),
             list({"Holiday001.JPG<-IMG_1.JPG", "Holiday002.JPG", "Holiday003.JPG<-IMG_2.JPG"}));

    QCOMPARE(runBatch(disk.root(), list({"IMG_3.JPG", "IMG_4.JPG"}),
                      Opt().policy(kOverwrite).moveTo(card.root()), 2),
             4);
    QCOMPARE(disk.listing(), QStringList());
    QCOMPARE(provenance(card),
             list({"Holiday001.JPG<-IMG_1.JPG", "Holiday002.JPG<-IMG_3.JPG",
                   "Holiday003.JPG<-IMG_4.JPG"}));
}

namespace {

// The names of a folder as the kernel holds them, sorted.
QList<QByteArray> rawListing(const QString &folder)
{
    QList<QByteArray> names;
    if (DIR *dir = ::opendir(QFile::encodeName(folder).constData())) {
        while (const dirent *entry = ::readdir(dir)) {
            const QByteArray name(entry->d_name);
            if (name != "." && name != "..")
                names << name;
        }
        ::closedir(dir);
    }
    std::sort(names.begin(), names.end());
    return names;
}

} // namespace

void TestRenameEngine::namesThatAreNotUtf8AreRenamed_data()
{
    QTest::addColumn<QList<QByteArray>>("initial");
    QTest::addColumn<RenameSettings>("options");
    QTest::addColumn<QList<QByteArray>>("selected"); // in this order
    QTest::addColumn<QList<QByteArray>>("expected");
    QTest::addColumn<qint32>("number");

    // 0xE9 is "\u00e9" in Latin-1, never valid UTF-8 on its own.
    QTest::newRow("renamed in turn, the bytes of the extension kept")
        << QList<QByteArray>{"caf\xe9.jpg", "x.j\xe9g", "IMG_1.JPG"} << RenameSettings(Opt())
        << QList<QByteArray>{"caf\xe9.jpg", "x.j\xe9g", "IMG_1.JPG"}
        << QList<QByteArray>{"Holiday001.jpg", "Holiday002.j\xe9g", "Holiday003.JPG"} << 4;
    QTest::newRow("next available sees a taken name that is not UTF-8")
        << QList<QByteArray>{"Holiday001.j\xe9g", "x.j\xe9g"}
        << RenameSettings(Opt().policy(kNextAvailable)) << QList<QByteArray>{"x.j\xe9g"}
        << QList<QByteArray>{"Holiday001.j\xe9g", "Holiday002.j\xe9g"} << 3;
    QTest::newRow("find highest reads the series of an extension that is not UTF-8")
        << QList<QByteArray>{"Holiday001.j\xe9g", "Holiday007.j\xe9g", "Holiday009.jpg", "x.j\xe9g"}
        << RenameSettings(Opt().policy(kFindHighest)) << QList<QByteArray>{"x.j\xe9g"}
        << QList<QByteArray>{"Holiday001.j\xe9g", "Holiday007.j\xe9g", "Holiday008.j\xe9g",
                             "Holiday009.jpg"}
        << 9;
}

// The names come from the platform's listing, as the file list shows them.
void TestRenameEngine::namesThatAreNotUtf8AreRenamed()
{
    QFETCH(QList<QByteArray>, initial);
    QFETCH(RenameSettings, options);
    QFETCH(QList<QByteArray>, selected);
    QFETCH(QList<QByteArray>, expected);
    QFETCH(qint32, number);

    TestTree tree;
    QVERIFY(tree.isValid());
    const QByteArray root = QFile::encodeName(tree.root());
    for (const QByteArray &name : initial) {
        const QByteArray path = root + '/' + name;
        const int fd = ::open(path.constData(), O_CREAT | O_WRONLY, 0644);
        QVERIFY(fd >= 0);
        ::close(fd);
    }
    const QStringList listed = platform::Dir(tree.path(QStringLiteral("*")));
    QStringList files;
    for (const QByteArray &name : selected) {
        const auto found = std::find_if(listed.cbegin(), listed.cend(), [&](const QString &entry) {
            return platform::nativePath(entry) == name;
        });
        QVERIFY2(found != listed.cend(), name.constData());
        files << *found;
    }

    const qint32 reached = runBatch(tree.root(), files, options, 1);

    QCOMPARE(rawListing(tree.root()), expected);
    QCOMPARE(reached, number);
}

QTEST_GUILESS_MAIN(TestRenameEngine)
#include "tst_renameengine.moc"
