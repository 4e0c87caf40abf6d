#include "outcomes.h"
#include "platform/files/directoryindex.h"
#include "platform/files/pathname.h"
#include "preview/freeseries.h"
#include "preview/planmodel.h"
#include "rename/renameengine.h"
#include "support/testtree.h"

#include <QGuiApplication>
#include <QIcon>
#include <QPalette>
#include <QSignalSpy>
#include <QTest>

#include <QScopeGuard>

#include <algorithm>
#include <cerrno>
#include <cmath>

using Outcomes = QList<RenameOutcome>;
using namespace Qt::StringLiterals;

namespace {

// The contrast ratio of two colours as accessibility guidelines measure it: 1 to 21.
double contrast(const QColor &a, const QColor &b)
{
    const auto luminance = [](const QColor &c) {
        const auto channel = [](double v) {
            return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
        };
        return 0.2126 * channel(c.redF()) + 0.7152 * channel(c.greenF())
            + 0.0722 * channel(c.blueF());
    };
    const double la = luminance(a);
    const double lb = luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

QPalette darkPalette()
{
    QPalette palette;
    palette.setColor(QPalette::Base, QColor(30, 30, 30));
    palette.setColor(QPalette::AlternateBase, QColor(45, 45, 45));
    palette.setColor(QPalette::Text, QColor(230, 230, 230));
    palette.setColor(QPalette::Window, QColor(40, 40, 40));
    palette.setColor(QPalette::WindowText, QColor(230, 230, 230));
    return palette;
}

} // namespace

class tst_PlanModel : public QObject
{
    Q_OBJECT

private slots:
    void headers();
    void whatHappens_data();
    void whatHappens();
    void namesShowBytesThatAreNotUtf8AsTheReplacementMark();
    void warningRowsAreColouredFromThePaletteAndSpoken_data();
    void warningRowsAreColouredFromThePaletteAndSpoken();
    void numbersPastTheirDigitsAreWarnings();
    void onePlanIsOneReset();
    void rowsGiveTheirOutcome();
    void aDryRunOfTheEngineReads();
    void aFreeSeriesShowsAsItsPlayThrough();
};

void tst_PlanModel::headers()
{
    PlanModel model;
    QCOMPARE(model.columnCount(), 3);
    QCOMPARE(model.headerData(0, Qt::Horizontal).toString(), QStringLiteral("Name"));
    QCOMPARE(model.headerData(1, Qt::Horizontal).toString(), QStringLiteral("New name"));
    QCOMPARE(model.headerData(2, Qt::Horizontal).toString(), QStringLiteral("What happens"));
}

void tst_PlanModel::whatHappens_data()
{
    QTest::addColumn<RenameOutcome>("outcome");
    QTest::addColumn<QString>("folderShown");
    QTest::addColumn<int>("stage");
    QTest::addColumn<QString>("text");

    const QString none;
    const int planned = int(PlanStage::Planned);
    const QString h = QStringLiteral("Holiday001.JPG");
    const auto row = [&](const char *name, const RenameOutcome &outcome, const char *text) {
        QTest::newRow(name) << outcome << none << planned << QString::fromUtf8(text);
    };

    row("renamed", done(h), "Renamed");
    row("number raised", done(h).raisedFrom(7), "Number raised from 7 (taken)");
    row("raised number is grouped", done(h).raisedFrom(12000), "Number raised from 12,000 (taken)");
    row("moved names the outcome's folder", done(h).movedTo(QStringLiteral("/photos/2024")),
        "Moved to /photos/2024");
    row("replaces another file", done(h).replacing(QStringLiteral("Holiday001.jpg")),
        "Replaces \"Holiday001.jpg\" permanently");
    row("moved with a raised number", done(h).movedTo(QStringLiteral("/t")).raisedFrom(3),
        "Moved to /t; number raised from 3 (taken)");
    row("the replacement comes first",
        done(h).movedTo(QStringLiteral("/t")).replacing(QStringLiteral("x")),
        "Replaces \"x\" permanently; moved to /t");
    row("unchanged", failed(RenameStatus::SameName, h), "Unchanged (already has this name)");
    row("name taken by the batch", failed(RenameStatus::NameTakenByBatch, h),
        "Not renamed: the name is taken by another file of the batch");
    row("stub leaves the folder", failed(RenameStatus::StubLeavesFolder),
        "Not renamed: the name holds \"/\"");
    row("name too long", failed(RenameStatus::NameTooLong), "Not renamed: the name is too long");
    row("numbers used up", failed(RenameStatus::NumbersUsedUp),
        "Not renamed: the numbers are used up");
    row("file gone", failed(RenameStatus::SourceGone), "Not renamed: the file is gone");
    row("target folder missing", failed(RenameStatus::TargetFolderMissing, h),
        "Not renamed: the target folder is missing");
    row("no permission", failed(RenameStatus::NoPermission, h), "Not renamed: no permission");
    row("a failure no step expects", failed(RenameStatus::Unexpected, h),
        "Not renamed: the step failed unexpectedly");
    row("another refusal in the system's words",
        failed(RenameStatus::FileSystemRefused, h, platform::FileResult::failure(EIO)),
        "Not renamed: Input/output error");

    QTest::newRow("moved names the folder as shown")
        << RenameOutcome(done(h).movedTo(QStringLiteral("/photos/2024")))
        << QStringLiteral("../2024") << planned << QStringLiteral("Moved to ../2024");
    QTest::newRow("a batch that ran replaced")
        << RenameOutcome(done(h).replacing(QStringLiteral("x"))) << none << int(PlanStage::Done)
        << QStringLiteral("Replaced \"x\" permanently");
    QTest::newRow("a batch that ran renamed as planned")
        << RenameOutcome(done(h).raisedFrom(2)) << none << int(PlanStage::Done)
        << QStringLiteral("Number raised from 2 (taken)");
}

void tst_PlanModel::whatHappens()
{
    QFETCH(RenameOutcome, outcome);
    QFETCH(QString, folderShown);
    QFETCH(int, stage);
    QFETCH(QString, text);

    PlanModel model;
    model.setPlan({QStringLiteral("IMG_1.JPG")}, {outcome}, folderShown, PlanStage(stage));
    QCOMPARE(model.rowCount(), 1);
    QCOMPARE(model.index(0, PlanModel::WhatHappensColumn).data().toString(), text);
    QCOMPARE(model.index(0, PlanModel::NameColumn).data().toString(), QStringLiteral("IMG_1.JPG"));
    QCOMPARE(model.index(0, PlanModel::NewNameColumn).data().toString(), outcome.newName);
}

void tst_PlanModel::namesShowBytesThatAreNotUtf8AsTheReplacementMark()
{
    const QString current = platform::fromNativePath("IMG_\xff\xfe.JPG");
    const QString other = platform::fromNativePath("old\xe9.JPG");
    QVERIFY(platform::hasByteEscapes(current));
    PlanModel model;
    model.setPlan({current, current},
                  {done(QStringLiteral("Holiday\xdce9.JPG")).replacing(other),
                   done(QStringLiteral("a")).movedTo(platform::fromNativePath("/ph\xf6to"))});
    QCOMPARE(model.index(0, 0).data().toString(), QStringLiteral("IMG_\xfffd\xfffd.JPG"));
    QCOMPARE(model.index(0, 1).data().toString(), QStringLiteral("Holiday\xfffd.JPG"));
    QCOMPARE(model.index(0, 2).data().toString(),
             QStringLiteral("Replaces \"old\xfffd.JPG\" permanently"));
    QCOMPARE(model.index(1, 2).data().toString(), QStringLiteral("Moved to /ph\xfffdto"));
    // The names the model holds keep their bytes.
    QCOMPARE(model.currentNames().first(), current);
}

void tst_PlanModel::warningRowsAreColouredFromThePaletteAndSpoken_data()
{
    QTest::addColumn<QPalette>("palette");
    QTest::newRow("light palette") << QPalette(QColor(239, 239, 239));
    QTest::newRow("dark palette") << darkPalette();
}

void tst_PlanModel::warningRowsAreColouredFromThePaletteAndSpoken()
{
    QFETCH(QPalette, palette);
    const QPalette before = QGuiApplication::palette();
    QGuiApplication::setPalette(palette);
    const auto restore = qScopeGuard([&] { QGuiApplication::setPalette(before); });

    PlanModel model;
    model.setPlan(
        {QStringLiteral("a"), QStringLiteral("b")},
        {done(QStringLiteral("H1")).replacing(QStringLiteral("H1")), done(QStringLiteral("H2"))});

    const QColor base = palette.color(QPalette::Base);
    const QColor text = palette.color(QPalette::Text);
    for (int column = 0; column < model.columnCount(); ++column) {
        const QModelIndex warning = model.index(0, column);
        const auto background = warning.data(Qt::BackgroundRole).value<QColor>();
        const auto foreground = warning.data(Qt::ForegroundRole).value<QColor>();
        QVERIFY(background.isValid());
        QVERIFY2(background != base, "the warning stands out from the other rows");
        QCOMPARE(foreground, text);
        QVERIFY2(contrast(background, foreground) >= 4.5,
                 qPrintable(QString::number(contrast(background, foreground))));
        QVERIFY(warning.data(PlanModel::WarningRole).toBool());
        QVERIFY(warning.data(Qt::AccessibleDescriptionRole)
                    .toString()
                    .startsWith(QStringLiteral("Warning:")));

        const QModelIndex plain = model.index(1, column);
        QVERIFY(!plain.data(Qt::BackgroundRole).isValid());
        QVERIFY(!plain.data(Qt::ForegroundRole).isValid());
        QVERIFY(!plain.data(Qt::AccessibleDescriptionRole).isValid());
        QVERIFY(!plain.data(PlanModel::WarningRole).toBool());
    }
    QCOMPARE(model.index(0, PlanModel::WhatHappensColumn).data(Qt::AccessibleTextRole).toString(),
             QStringLiteral("Warning: Replaces \"H1\" permanently"));
}

void tst_PlanModel::numbersPastTheirDigitsAreWarnings()
{
    // The engine's own names, from 998 on under three digits.
    TestTree tree;
    tree.create({QStringLiteral("a.JPG"), QStringLiteral("b.JPG"), QStringLiteral("c.JPG"),
                 QStringLiteral("Holiday1000.JPG")});
    const QStringList batch{QStringLiteral("a.JPG"), QStringLiteral("b.JPG"),
                            QStringLiteral("c.JPG")};
    RenameSettings options;
    options.stub = QStringLiteral("Holiday");
    options.policy = DuplicatePolicy::OverwriteExisting;
    PlanModel model;
    model.setPadding(numberPadding(options));
    model.setPlan(batch, RenameEngine::plan(options, tree.root(), batch, 998));
    QCOMPARE(model.index(1, PlanModel::NewNameColumn).data().toString(),
             QStringLiteral("Holiday999.JPG"));
    QCOMPARE(model.index(2, PlanModel::NewNameColumn).data().toString(),
             QStringLiteral("Holiday1000.JPG"));

    const auto mark = [&](int row, int column) {
        return model.index(row, column).data(Qt::DecorationRole).value<QIcon>();
    };
    const QPalette palette = QGuiApplication::palette();
    const QString why = QStringLiteral("The number has more digits than the 3 chosen");
    for (int row : {0, 1}) {
        QVERIFY(!model.index(row, 0).data(PlanModel::WarningRole).toBool());
        QVERIFY(!model.index(row, 0).data(Qt::BackgroundRole).isValid());
        for (int column = 0; column < model.columnCount(); ++column)
            QVERIFY(mark(row, column).isNull());
    }
    // Holiday1000.JPG replaces the file of that name, and its number has four digits: both
    // warnings in the one row colour, under one mark on the outcome.
    const QModelIndex newName = model.index(2, PlanModel::NewNameColumn);
    QVERIFY(newName.data(PlanModel::WarningRole).toBool());
    QCOMPARE(newName.data(Qt::BackgroundRole).value<QColor>(),
             PlanModel::warningBackground(palette));
    QVERIFY(mark(2, PlanModel::NameColumn).isNull());
    QVERIFY(mark(2, PlanModel::NewNameColumn).isNull());
    QVERIFY(!mark(2, PlanModel::WhatHappensColumn).isNull());
    QCOMPARE(newName.data(Qt::ToolTipRole).toString(), u"Holiday1000.JPG\n"_s + why);
    QCOMPARE(model.index(2, PlanModel::WhatHappensColumn).data(Qt::ToolTipRole).toString(),
             u"Replaces \"Holiday1000.JPG\" permanently\n"_s + why);
    QCOMPARE(newName.data(Qt::AccessibleDescriptionRole).toString(),
             u"Warning: this file replaces another file permanently. Warning: the number has "
             u"more digits than the 3 chosen"_s);

    // Only the number: the row is a warning without the replacement's words.
    model.setPlan({QStringLiteral("a.JPG")}, {done(QStringLiteral("Holiday1000.JPG"))});
    QVERIFY(model.index(0, 0).data(PlanModel::WarningRole).toBool());
    QVERIFY(!mark(0, PlanModel::WhatHappensColumn).isNull());
    QCOMPARE(model.index(0, PlanModel::WhatHappensColumn).data().toString(), u"Renamed"_s);
    QCOMPARE(model.index(0, PlanModel::WhatHappensColumn).data(Qt::AccessibleTextRole).toString(),
             u"Warning: Renamed"_s);
    QCOMPARE(model.index(0, 0).data(Qt::AccessibleDescriptionRole).toString(),
             u"Warning: the number has more digits than the 3 chosen"_s);

    // Without padding no number is too long.
    options.digits.reset();
    model.setPadding(numberPadding(options));
    model.setPlan({QStringLiteral("a.JPG")}, {done(QStringLiteral("Holiday1000.JPG"))});
    QVERIFY(!model.index(0, 0).data(PlanModel::WarningRole).toBool());
    QVERIFY(mark(0, PlanModel::WhatHappensColumn).isNull());
    QCOMPARE(model.index(0, PlanModel::NewNameColumn).data(Qt::ToolTipRole).toString(),
             u"Holiday1000.JPG"_s);
}

void tst_PlanModel::onePlanIsOneReset()
{
    PlanModel model;
    QSignalSpy aboutToReset(&model, &QAbstractItemModel::modelAboutToBeReset);
    QSignalSpy reset(&model, &QAbstractItemModel::modelReset);
    QSignalSpy inserted(&model, &QAbstractItemModel::rowsInserted);
    QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);

    const QStringList names(1000, QStringLiteral("IMG.JPG"));
    model.setPlan(names, Outcomes(1000, done(QStringLiteral("H.JPG"))));
    QCOMPARE(aboutToReset.count(), 1);
    QCOMPARE(reset.count(), 1);
    QCOMPARE(model.rowCount(), 1000);

    model.setPlan(names.mid(0, 3), Outcomes(3, done(QStringLiteral("H.JPG"))));
    QCOMPARE(reset.count(), 2);
    QCOMPARE(model.rowCount(), 3);
    model.clear();
    QCOMPARE(reset.count(), 3);
    QCOMPARE(model.rowCount(), 0);
    QCOMPARE(inserted.count(), 0);
    QCOMPARE(changed.count(), 0);
}

void tst_PlanModel::rowsGiveTheirOutcome()
{
    const RenameOutcome moved = done(QStringLiteral("H2")).movedTo(QStringLiteral("/t"));
    PlanModel model;
    model.setPlan({QStringLiteral("a"), QStringLiteral("b")},
                  {failed(RenameStatus::NoPermission), moved});
    const auto outcome = model.index(1, 2).data(PlanModel::OutcomeRole).value<RenameOutcome>();
    QCOMPARE(outcome.status, RenameStatus::Renamed);
    QCOMPARE(outcome.folder, QStringLiteral("/t"));
    QVERIFY(outcome.moved);
    QCOMPARE(model.outcome(0).status, RenameStatus::NoPermission);
    QCOMPARE(model.index(0, 0).data(PlanModel::KindRole).toInt(), int(PlanKind::NotRenamed));
    QCOMPARE(model.index(1, 0).data(PlanModel::KindRole).toInt(), int(PlanKind::Moved));
    QVERIFY(!model.index(2, 0).isValid());
}

void tst_PlanModel::aDryRunOfTheEngineReads()
{
    // The engine's own outcomes for a folder where the first new name is taken.
    TestTree tree;
    tree.create({QStringLiteral("IMG_1.JPG"), QStringLiteral("IMG_2.JPG"),
                 QStringLiteral("Holiday001.JPG")});
    const QStringList batch{QStringLiteral("IMG_1.JPG"), QStringLiteral("IMG_2.JPG")};
    RenameSettings options;
    options.stub = QStringLiteral("Holiday");

    PlanModel model;
    model.setPlan(batch, RenameEngine::plan(options, tree.root(), batch, 1));
    QCOMPARE(model.index(0, 1).data().toString(), QStringLiteral("Holiday002.JPG"));
    QCOMPARE(model.index(0, 2).data().toString(), QStringLiteral("Number raised from 1 (taken)"));
    QCOMPARE(model.index(1, 1).data().toString(), QStringLiteral("Holiday003.JPG"));
    QCOMPARE(model.index(1, 2).data().toString(), QStringLiteral("Renamed"));

    options.policy = DuplicatePolicy::OverwriteExisting;
    model.setPlan(batch, RenameEngine::plan(options, tree.root(), batch, 1));
    QCOMPARE(model.index(0, 2).data().toString(),
             QStringLiteral("Replaces \"Holiday001.JPG\" permanently"));
    QVERIFY(model.index(0, 2).data(PlanModel::WarningRole).toBool());
    // Nothing on disk changed.
    QCOMPARE(tree.listing(),
             QStringList({QStringLiteral("Holiday001.JPG"), QStringLiteral("IMG_1.JPG"),
                          QStringLiteral("IMG_2.JPG")}));
}

void tst_PlanModel::aFreeSeriesShowsAsItsPlayThrough()
{
    // Two digits, so that the tenth file's number outgrows them.
    TestTree tree;
    QStringList names;
    for (int i = 1; i <= 12; ++i)
        names << u"IMG_%1.%2"_s.arg(i).arg(i % 3 ? u"JPG"_s : u"png"_s);
    names << u"README"_s;
    tree.create(names + QStringList{u"Holiday5.JPG"_s});
    RenameSettings settings;
    settings.stub = u"Holiday"_s;
    settings.digits = 2;
    settings.increment = 2;
    platform::DirectoryIndex index;
    const std::optional<FreeSeries> series = freeSeries(settings, tree.root(), names, 90, index);
    QVERIFY(series);

    PlanModel fromSeries;
    PlanModel played;
    for (PlanModel *model : {&fromSeries, &played})
        model->setPadding(numberPadding(settings));
    fromSeries.setSeries(names, *series);
    played.setPlan(names, RenameEngine::plan(settings, tree.root(), names, 90));
    QCOMPARE(fromSeries.rowCount(), played.rowCount());
    const QList<int> roles{
        Qt::DisplayRole,     Qt::ToolTipRole,        Qt::DecorationRole,
        PlanModel::KindRole, PlanModel::WarningRole, Qt::BackgroundRole,
        Qt::ForegroundRole,  Qt::AccessibleTextRole, Qt::AccessibleDescriptionRole};
    int warnings = 0;
    for (int row = 0; row < played.rowCount(); ++row) {
        for (int column = 0; column < played.columnCount(); ++column) {
            for (int role : roles) {
                const QVariant expected = played.index(row, column).data(role);
                QCOMPARE(fromSeries.index(row, column).data(role).toString(), expected.toString());
                QCOMPARE(fromSeries.index(row, column).data(role).isNull(), expected.isNull());
            }
        }
        warnings += fromSeries.index(row, 0).data(PlanModel::WarningRole).toBool();
    }
    QCOMPARE(warnings, 8);
}

QTEST_MAIN(tst_PlanModel)
#include "tst_planmodel.moc"
