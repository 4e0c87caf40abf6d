#include "outcomes.h"
#include "preview/plancounts.h"
#include "preview/statustext.h"
#include "rename/renameoptions.h"

#include <QTest>

#include <cerrno>

using Outcomes = QList<RenameOutcome>;

namespace {

Outcomes repeat(qsizetype n, const RenameOutcome &outcome)
{
    return Outcomes(n, outcome);
}

} // namespace

class tst_StatusText : public QObject
{
    Q_OBJECT

private slots:
    void countsLine_data();
    void countsLine();
    void countsAddUpToTheFiles();
    void numberOutgrows_data();
    void numberOutgrows();
    void selectionLine_data();
    void selectionLine();
    void resultLine_data();
    void resultLine();
    void resultDetailsListsTheFilesNotRenamed();
    void resultDetailsStopsAfterItsLines();
};

void tst_StatusText::countsLine_data()
{
    QTest::addColumn<Outcomes>("outcomes");
    QTest::addColumn<int>("stage");
    QTest::addColumn<QString>("line");
    // The digits chosen for the numbers after a one-letter stub; 0 for none.
    QTest::addColumn<int>("digits");

    const RenameOutcome renamed = done(QStringLiteral("H001.JPG"));
    const RenameOutcome replaces = done(QStringLiteral("H001.JPG")).replacing(QStringLiteral("x"));
    const int planned = int(PlanStage::Planned);

    QTest::newRow("no files") << Outcomes() << planned << QStringLiteral("No files selected") << 0;
    QTest::newRow("one file is singular")
        << Outcomes{renamed} << planned << QStringLiteral("1 file: 1 renamed") << 0;
    QTest::newRow("only the kinds that occur")
        << repeat(38, renamed) + repeat(2, replaces) << planned
        << QStringLiteral("40 files: 38 renamed, 2 replace other files") << 0;
    QTest::newRow("one replacement is singular")
        << Outcomes{renamed, replaces} << planned
        << QStringLiteral("2 files: 1 renamed, 1 replaces another file") << 0;
    QTest::newRow("after a batch replacements are past")
        << Outcomes{replaces, replaces} << int(PlanStage::Done)
        << QStringLiteral("2 files: 2 replaced other files") << 0;
    QTest::newRow("every kind in a fixed order")
        << Outcomes{failed(RenameStatus::SameName, QStringLiteral("a")),
                    failed(RenameStatus::SourceGone),
                    replaces,
                    done(QStringLiteral("b")).raisedFrom(3),
                    done(QStringLiteral("c")).movedTo(QStringLiteral("/t")),
                    renamed}
        << planned
        << QStringLiteral("6 files: 1 renamed, 1 moved, 1 number raised, 1 replaces another "
                          "file, 1 not renamed, 1 unchanged")
        << 0;
    QTest::newRow("numbers are grouped")
        << repeat(1200, done(QStringLiteral("b")).raisedFrom(3)) << planned
        << QStringLiteral("1,200 files: 1,200 numbers raised") << 0;
    QTest::newRow("every refusal counts as not renamed")
        << Outcomes{failed(RenameStatus::NameTakenByBatch), failed(RenameStatus::NameTooLong),
                    failed(RenameStatus::FileSystemRefused, {}, platform::FileResult::failure(EIO))}
        << planned << QStringLiteral("3 files: 3 not renamed") << 0;
    const RenameOutcome h999 = done(QStringLiteral("H999.JPG"));
    const RenameOutcome h1000 = done(QStringLiteral("H1000.JPG"));
    QTest::newRow("a number with more digits than chosen is told after the kinds")
        << Outcomes{h999, h1000} << planned
        << QStringLiteral("2 files: 2 renamed - 1 number has more digits than the 3 chosen") << 3;
    QTest::newRow("numbers with more digits are counted whatever their kind")
        << Outcomes{h1000, done(QStringLiteral("H1001.JPG")).raisedFrom(1000),
                    failed(RenameStatus::SameName, QStringLiteral("H1002.JPG")),
                    failed(RenameStatus::NameTooLong, QStringLiteral("H1003.JPG"))}
        << planned
        << QStringLiteral("4 files: 1 renamed, 1 number raised, 1 not renamed, 1 unchanged - 3 "
                          "numbers have more digits than the 3 chosen")
        << 3;
    QTest::newRow("without padding no number outgrows")
        << Outcomes{h999, h1000} << planned << QStringLiteral("2 files: 2 renamed") << 0;
}

void tst_StatusText::countsLine()
{
    QFETCH(Outcomes, outcomes);
    QFETCH(int, stage);
    QFETCH(QString, line);
    QFETCH(int, digits);
    if (digits == 0)
        QCOMPARE(::countsLine(outcomes, PlanStage(stage)), line);
    QCOMPARE(::countsLine(planCounts(outcomes, {1, digits}), PlanStage(stage)), line);
}

void tst_StatusText::countsAddUpToTheFiles()
{
    // A file that is moved, raised and replaces another counts once, as the replacement.
    const Outcomes outcomes{done(QStringLiteral("a"))
                                .movedTo(QStringLiteral("/t"))
                                .raisedFrom(2)
                                .replacing(QStringLiteral("x")),
                            done(QStringLiteral("b")).movedTo(QStringLiteral("/t")).raisedFrom(2),
                            done(QStringLiteral("c")).movedTo(QStringLiteral("/t"))};
    const PlanCounts counts = planCounts(outcomes);
    QCOMPARE(counts.files, 3);
    QCOMPARE(counts.count(PlanKind::Replaces), 1);
    QCOMPARE(counts.count(PlanKind::NumberRaised), 1);
    QCOMPARE(counts.count(PlanKind::Moved), 1);
    QCOMPARE(counts.count(PlanKind::Renamed), 0);
}

void tst_StatusText::numberOutgrows_data()
{
    QTest::addColumn<RenameOutcome>("outcome");
    QTest::addColumn<QString>("stub");
    QTest::addColumn<int>("digits"); // -1 for no padding
    QTest::addColumn<bool>("outgrows");

    const QString holiday = QStringLiteral("Holiday");
    const auto name = [](const char *text) { return done(QString::fromLatin1(text)); };
    QTest::newRow("as many digits as chosen")
        << RenameOutcome(name("Holiday999.JPG")) << holiday << 3 << false;
    QTest::newRow("zeros fill up to the digits")
        << RenameOutcome(name("Holiday001.JPG")) << holiday << 3 << false;
    QTest::newRow("a thousand has four digits")
        << RenameOutcome(name("Holiday1000.JPG")) << holiday << 3 << true;
    QTest::newRow("a name without an extension")
        << RenameOutcome(name("Holiday1000")) << holiday << 3 << true;
    QTest::newRow("the minus sign is no digit")
        << RenameOutcome(name("Holiday-005.JPG")) << holiday << 3 << false;
    QTest::newRow("a negative number can outgrow too")
        << RenameOutcome(name("Holiday-1000.JPG")) << holiday << 3 << true;
    QTest::newRow("an extension that reads as an exponent is no digit")
        << RenameOutcome(name("Holiday100.E05")) << holiday << 3 << false;
    QTest::newRow("digits of the stub are not the number's")
        << RenameOutcome(name("Trip2024001.JPG")) << QStringLiteral("Trip2024") << 3 << false;
    QTest::newRow("blanks of the stub count as its own")
        << RenameOutcome(name("Holiday 1000.JPG")) << QStringLiteral("Holiday ") << 3 << true;
    QTest::newRow("no padding chosen")
        << RenameOutcome(name("Holiday1000.JPG")) << holiday << -1 << false;
    QTest::newRow("zero digits chosen is no padding")
        << RenameOutcome(name("Holiday1000.JPG")) << holiday << 0 << false;
    QTest::newRow("a file that has the name already")
        << RenameOutcome(failed(RenameStatus::SameName, QStringLiteral("Holiday1000.JPG")))
        << holiday << 3 << true;
    QTest::newRow("a file left alone gets no name")
        << RenameOutcome(failed(RenameStatus::NameTakenByBatch, QStringLiteral("Holiday1000.JPG")))
        << holiday << 3 << false;
}

void tst_StatusText::numberOutgrows()
{
    QFETCH(RenameOutcome, outcome);
    QFETCH(QString, stub);
    QFETCH(int, digits);
    QFETCH(bool, outgrows);
    RenameSettings settings;
    settings.stub = stub;
    settings.digits = digits < 0 ? std::nullopt : std::optional<int>(digits);
    QCOMPARE(::numberOutgrows(outcome, numberPadding(settings)), outgrows);
}

void tst_StatusText::selectionLine_data()
{
    QTest::addColumn<qsizetype>("selected");
    QTest::addColumn<qsizetype>("total");
    QTest::addColumn<QString>("first");
    QTest::addColumn<QString>("last");
    QTest::addColumn<QString>("line");

    const QString first = QStringLiteral("Holiday001.JPG");
    const QString last = QStringLiteral("Holiday012.JPG");
    QTest::newRow("several files name the first and last new names")
        << qsizetype(12) << qsizetype(40) << first << last
        << QStringLiteral("12 of 40 selected - Holiday001.JPG to Holiday012.JPG");
    QTest::newRow("one file names its new name")
        << qsizetype(1) << qsizetype(40) << first << first
        << QStringLiteral("1 of 40 selected - Holiday001.JPG");
    QTest::newRow("none selected names nothing")
        << qsizetype(0) << qsizetype(40) << first << last << QStringLiteral("0 of 40 selected");
    QTest::newRow("no new name leaves the names out")
        << qsizetype(3) << qsizetype(40) << QString() << QString()
        << QStringLiteral("3 of 40 selected");
    QTest::newRow("numbers are grouped")
        << qsizetype(1000) << qsizetype(100000) << first << last
        << QStringLiteral("1,000 of 100,000 selected - Holiday001.JPG to Holiday012.JPG");
    QTest::newRow("bytes that are not UTF-8 show as the replacement mark")
        << qsizetype(1) << qsizetype(1) << QStringLiteral("H\xdcff.JPG") << QString()
        << QStringLiteral("1 of 1 selected - H\xfffd.JPG");
}

void tst_StatusText::selectionLine()
{
    QFETCH(qsizetype, selected);
    QFETCH(qsizetype, total);
    QFETCH(QString, first);
    QFETCH(QString, last);
    QFETCH(QString, line);
    QCOMPARE(::selectionLine(selected, total, first, last), line);
}

void tst_StatusText::resultLine_data()
{
    QTest::addColumn<Outcomes>("outcomes");
    QTest::addColumn<QString>("folderShown");
    QTest::addColumn<QString>("line");

    const RenameOutcome renamed = done(QStringLiteral("H001.JPG"));
    const RenameOutcome taken = failed(RenameStatus::NameTakenByBatch, QStringLiteral("H002.JPG"));
    const RenameOutcome gone = failed(RenameStatus::SourceGone);
    const RenameOutcome moved = done(QStringLiteral("H001.JPG")).movedTo(QStringLiteral("/t"));
    const QString none;
    const QString sorted = QStringLiteral("/photos/Sorted");

    QTest::newRow("nothing") << Outcomes() << none << QStringLiteral("0 renamed");
    QTest::newRow("all renamed") << repeat(12, renamed) << none << QStringLiteral("12 renamed");
    QTest::newRow("one reason goes without its count") << repeat(12, renamed)
            + repeat(2, taken) << none << QStringLiteral("12 renamed, 2 not renamed (name taken)");
    QTest::newRow("several reasons in the order they occur, with counts")
        << Outcomes{gone, taken, renamed, taken} << none
        << QStringLiteral("1 renamed, 3 not renamed (1 file gone, 2 name taken)");
    QTest::newRow("a refusal of the system reads in its own words")
        << Outcomes{failed(RenameStatus::FileSystemRefused, {}, platform::FileResult::failure(EIO)),
                    failed(RenameStatus::NoPermission),
                    failed(RenameStatus::NameTooLong),
                    failed(RenameStatus::TargetFolderMissing),
                    failed(RenameStatus::NumbersUsedUp),
                    failed(RenameStatus::StubLeavesFolder)}
        << none
        << QStringLiteral("0 renamed, 6 not renamed (1 input/output error, 1 no permission, 1 "
                          "name too long, 1 target folder missing, 1 numbers used up, 1 name "
                          "holds \"/\")");
    QTest::newRow("a failure no step expects is told as such")
        << Outcomes{renamed, failed(RenameStatus::Unexpected)} << none
        << QStringLiteral("1 renamed, 1 not renamed (failed unexpectedly)");
    QTest::newRow("replaced files are told")
        << Outcomes{renamed, done(QStringLiteral("b")).replacing(QStringLiteral("x"))} << none
        << QStringLiteral("2 renamed, 1 other file replaced");
    QTest::newRow("unchanged files are told apart")
        << Outcomes{failed(RenameStatus::SameName, QStringLiteral("H001.JPG")), taken,
                    done(QStringLiteral("b")).replacing(QStringLiteral("x")),
                    done(QStringLiteral("c")).replacing(QStringLiteral("y"))}
        << none
        << QStringLiteral("2 renamed, 1 not renamed (name taken), 1 unchanged, 2 other files "
                          "replaced");
    QTest::newRow("moved files are told as moved, with the folder as shown")
        << repeat(40, moved) << sorted << QStringLiteral("40 moved to /photos/Sorted");
    QTest::newRow("without a folder shown the files' own folder is named")
        << repeat(2, moved) << none << QStringLiteral("2 moved to /t");
    QTest::newRow("files only renamed and files moved are counted apart")
        << repeat(2, renamed) + repeat(38, moved) << sorted
        << QStringLiteral("2 renamed, 38 moved to /photos/Sorted");
    QTest::newRow("whatever else happens to a moved file, it is counted as moved")
        << Outcomes{done(QStringLiteral("a")).movedTo(sorted).raisedFrom(2),
                    done(QStringLiteral("b")).movedTo(sorted).replacing(QStringLiteral("x")), taken}
        << sorted
        << QStringLiteral("2 moved to /photos/Sorted, 1 not renamed (name taken), 1 other file "
                          "replaced");
    QTest::newRow("a folder with bytes that are not UTF-8 shows the replacement mark")
        << Outcomes{moved} << QStringLiteral("/ph\xdcf6to")
        << QStringLiteral("1 moved to /ph\xfffdto");
}

void tst_StatusText::resultLine()
{
    QFETCH(Outcomes, outcomes);
    QFETCH(QString, folderShown);
    QFETCH(QString, line);
    QCOMPARE(::resultLine(outcomes, 0, folderShown), line);
}

void tst_StatusText::resultDetailsListsTheFilesNotRenamed()
{
    const QStringList names{QStringLiteral("IMG_1.JPG"), QStringLiteral("IMG_\xdcff.JPG"),
                            QStringLiteral("IMG_3.JPG"), QStringLiteral("IMG_4.JPG")};
    const Outcomes outcomes{
        done(QStringLiteral("H001.JPG")),
        failed(RenameStatus::NameTakenByBatch, QStringLiteral("H002.JPG")),
        failed(RenameStatus::SameName, QStringLiteral("IMG_3.JPG")),
        failed(RenameStatus::FileSystemRefused, {}, platform::FileResult::failure(EROFS))};
    QCOMPARE(resultDetails(names, outcomes),
             QStringLiteral("IMG_\xfffd.JPG: the name is taken by another file of the batch\n"
                            "IMG_4.JPG: Read-only file system"));
    QCOMPARE(resultDetails(names.mid(0, 1), outcomes.mid(0, 1)), QString());
}

void tst_StatusText::resultDetailsStopsAfterItsLines()
{
    QStringList names;
    for (int i = 0; i < 25; ++i)
        names << QStringLiteral("f%1").arg(i);
    const QString details = resultDetails(names, repeat(25, failed(RenameStatus::SourceGone)));
    const QStringList lines = details.split(u'\n');
    QCOMPARE(lines.size(), 21);
    QCOMPARE(lines.first(), QStringLiteral("f0: the file is gone"));
    QCOMPARE(lines.at(19), QStringLiteral("f19: the file is gone"));
    QCOMPARE(lines.last(), QStringLiteral("and 5 more"));
}

QTEST_GUILESS_MAIN(tst_StatusText)
#include "tst_statustext.moc"
