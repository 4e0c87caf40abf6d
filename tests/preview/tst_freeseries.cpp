#include "platform/files/directoryindex.h"
#include "preview/freeseries.h"
#include "rename/renameengine.h"
#include "support/testtree.h"

#include <QTest>

#include <limits>

using namespace Qt::StringLiterals;

namespace {

constexpr qint32 kTop = std::numeric_limits<qint32>::max();
constexpr int kUnreadable = std::numeric_limits<int>::min();

// What a play-through of the batch tells the status line: its first and last new names and
// its counts.
struct Played
{
    QString first;
    QString last;
    PlanCounts counts;
    QList<RenameOutcome> plan;
};

Played playThrough(const RenameSettings &settings, const QString &folder, const QStringList &names,
                   qint32 firstNumber)
{
    Played played;
    const QList<RenameOutcome> plan = RenameEngine::plan(settings, folder, names, firstNumber);
    for (const RenameOutcome &step : plan) {
        if (step.newName.isEmpty())
            continue;
        if (played.first.isEmpty())
            played.first = step.newName;
        played.last = step.newName;
    }
    played.counts = planCounts(plan, numberPadding(settings));
    played.plan = plan;
    return played;
}

} // namespace

class tst_FreeSeries : public QObject
{
    Q_OBJECT

private slots:
    void answersAsAPlayThrough_data();
    void answersAsAPlayThrough();
    void seesANameTakenSinceItsLastLook();
};

void tst_FreeSeries::answersAsAPlayThrough_data()
{
    QTest::addColumn<QStringList>("files"); // in the folder, besides the batch's own
    QTest::addColumn<QStringList>("names"); // the batch, in its order; created unless in `gone`
    QTest::addColumn<QStringList>("gone");
    QTest::addColumn<QString>("stub");
    QTest::addColumn<int>("digits"); // -1 for no padding
    QTest::addColumn<int>("increment"); // kUnreadable for one that cannot be read
    QTest::addColumn<int>("first");
    QTest::addColumn<bool>("moving");
    QTest::addColumn<bool>("answered");

    const QStringList three{u"IMG_1.JPG"_s, u"IMG_2.png"_s, u"IMG_3.JPG"_s};
    const QString h = u"Holiday"_s;
    QTest::newRow("free names follow the numbers")
        << QStringList{u"notes.txt"_s} << three << QStringList() << h << 3 << 1 << 1 << false
        << true;
    QTest::newRow("a name without an extension gets none")
        << QStringList() << QStringList{u"README"_s, u"a.b.c"_s} << QStringList() << h << 3 << 1
        << 1 << false << true;
    QTest::newRow("numbers counting down below zero")
        << QStringList() << three << QStringList() << h << 2 << -3 << 2 << false << true;
    QTest::newRow("numbers outgrowing their digits are counted")
        << QStringList() << three << QStringList() << h << 1 << 1 << 9 << false << true;
    QTest::newRow("no padding") << QStringList() << three << QStringList() << h << -1 << 10 << 7
                                << false << true;
    QTest::newRow("a number of the series that the batch does not reach")
        << QStringList{u"Holiday004.JPG"_s, u"Holiday000.JPG"_s} << three << QStringList() << h << 3
        << 1 << 1 << false << true;
    QTest::newRow("the last number at the top of the range")
        << QStringList() << three << QStringList() << h << 3 << 1 << kTop - 2 << false << true;

    QTest::newRow("a new name taken by another file")
        << QStringList{u"Holiday002.png"_s} << three << QStringList() << h << 3 << 1 << 1 << false
        << false;
    QTest::newRow("a new name taken in another spelling")
        << QStringList{u"HOLIDAY003.jpg"_s} << three << QStringList() << h << 3 << 1 << 1 << false
        << false;
    QTest::newRow("a new name taken by a folder")
        << QStringList{u"Holiday001.JPG/"_s} << three << QStringList() << h << 3 << 1 << 1 << false
        << false;
    QTest::newRow("a new name taken by a hidden file")
        << QStringList{u".Holiday001.JPG"_s} << three << QStringList() << u".Holiday"_s << 3 << 1
        << 1 << false << false;
    QTest::newRow("a file that has its new name already")
        << QStringList() << QStringList{u"Holiday001.JPG"_s, u"IMG_2.JPG"_s} << QStringList() << h
        << 3 << 1 << 1 << false << false;
    QTest::newRow("a new name that a later file of the batch has")
        << QStringList() << QStringList{u"IMG_1.JPG"_s, u"Holiday001.JPG"_s} << QStringList() << h
        << 3 << 1 << 1 << false << false;
    QTest::newRow("a file gone since it was listed")
        << QStringList() << three << QStringList{u"IMG_2.png"_s} << h << 3 << 1 << 1 << false
        << false;
    QTest::newRow("a file listed in another spelling than its own")
        << QStringList{u"img_2.PNG"_s} << three << QStringList{u"IMG_2.png"_s} << h << 3 << 1 << 1
        << false << false;
    QTest::newRow("an increment of zero")
        << QStringList() << three << QStringList() << h << 3 << 0 << 1 << false << false;
    QTest::newRow("an increment that cannot be read")
        << QStringList() << three << QStringList() << h << 3 << kUnreadable << 1 << false << false;
    QTest::newRow("a number beyond the range")
        << QStringList() << three << QStringList() << h << 3 << 1 << kTop - 1 << false << false;
    QTest::newRow("a stub that leaves the folder")
        << QStringList() << three << QStringList() << u"a/b"_s << 3 << 1 << 1 << false << false;
    QTest::newRow("a new name too long for the system")
        << QStringList() << three << QStringList() << QString(250, u'x') << 3 << 1 << 1 << false
        << false;
    QTest::newRow("moving into another folder")
        << QStringList{u"elsewhere/"_s} << three << QStringList() << h << 3 << 1 << 1 << true
        << false;
}

void tst_FreeSeries::answersAsAPlayThrough()
{
    QFETCH(QStringList, files);
    QFETCH(QStringList, names);
    QFETCH(QStringList, gone);
    QFETCH(QString, stub);
    QFETCH(int, digits);
    QFETCH(int, increment);
    QFETCH(int, first);
    QFETCH(bool, moving);
    QFETCH(bool, answered);

    TestTree tree;
    QStringList made = files;
    for (const QString &name : std::as_const(names)) {
        if (!gone.contains(name))
            made << name;
    }
    tree.create(made);
    RenameSettings settings;
    settings.stub = stub;
    settings.digits = digits < 0 ? std::nullopt : std::optional<int>(digits);
    settings.increment = increment == kUnreadable ? std::nullopt : std::optional<qint32>(increment);
    if (moving)
        settings.moveTo = tree.path(u"elsewhere"_s);

    platform::DirectoryIndex index;
    const std::optional<FreeSeries> free = freeSeries(settings, tree.root(), names, first, index);
    QCOMPARE(free.has_value(), answered);
    if (!free)
        return;
    const Played played = playThrough(settings, tree.root(), names, first);
    QCOMPARE(free->firstNewName, played.first);
    QCOMPARE(free->lastNewName, played.last);
    QVERIFY(free->counts == played.counts);
    QCOMPARE(free->counts.numbersOutgrown, played.counts.numbersOutgrown);
    for (qsizetype i = 0; i < names.size(); ++i) {
        const RenameOutcome made = free->outcome(i, names[i]);
        const RenameOutcome &step = played.plan.at(i);
        QCOMPARE(made.status, step.status);
        QCOMPARE(made.newName, step.newName);
        QCOMPARE(made.folder, step.folder);
        QCOMPARE(made.moved, step.moved);
        QCOMPARE(made.numberRaised, step.numberRaised);
        QCOMPARE(made.raisedFrom, step.raisedFrom);
        QCOMPARE(made.replaced, step.replaced);
        QCOMPARE(made.error.code(), step.error.code());
    }
}

void tst_FreeSeries::seesANameTakenSinceItsLastLook()
{
    TestTree tree;
    const QStringList names{u"IMG_1.JPG"_s, u"IMG_2.JPG"_s};
    tree.create(names);
    RenameSettings settings;
    settings.stub = u"Holiday"_s;
    platform::DirectoryIndex index;
    QVERIFY(freeSeries(settings, tree.root(), names, 1, index).has_value());
    tree.create({u"holiday002.jpg"_s});
    QVERIFY(!freeSeries(settings, tree.root(), names, 1, index).has_value());
    QCOMPARE(playThrough(settings, tree.root(), names, 1).last, u"Holiday003.JPG"_s);
}

QTEST_GUILESS_MAIN(tst_FreeSeries)
#include "tst_freeseries.moc"
