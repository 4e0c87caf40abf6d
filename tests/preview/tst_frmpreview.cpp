#include "outcomes.h"
#include "preview/frmpreview.h"
#include "preview/planmodel.h"

#include <QHeaderView>
#include <QLabel>
#include <QSignalSpy>
#include <QTableView>
#include <QTest>

using Outcomes = QList<RenameOutcome>;

class tst_frmPreview : public QObject
{
    Q_OBJECT

private slots:
    void aWindowOfItsOwn();
    void setPlanFillsTheTableAndTheCounts();
    void whatWasDoneStaysAboveThePlanUntilTheNextChange();
    void escapeCloses();
    void columnsAreSizedOnceAndRowsAreFixed();
};

void tst_frmPreview::aWindowOfItsOwn()
{
    QWidget owner;
    frmPreview preview(&owner);
    QCOMPARE(preview.objectName(), QStringLiteral("frmPreview"));
    QCOMPARE(preview.windowTitle(), QStringLiteral("Preview - Varnoke"));
    QVERIFY(preview.isWindow());
    QCOMPARE(preview.windowModality(), Qt::NonModal);
    QCOMPARE(preview.lblCounts->text(), QStringLiteral("No files selected"));
    QCOMPARE(preview.tblPlan->model(), preview.model());
}

void tst_frmPreview::setPlanFillsTheTableAndTheCounts()
{
    frmPreview preview;
    QSignalSpy reset(preview.model(), &QAbstractItemModel::modelReset);
    preview.setPlan(
        {QStringLiteral("IMG_1.JPG"), QStringLiteral("IMG_2.JPG"), QStringLiteral("IMG_3.JPG")},
        {done(QStringLiteral("H001.JPG")),
         done(QStringLiteral("H002.JPG")).replacing(QStringLiteral("H002.JPG")),
         failed(RenameStatus::SourceGone)},
        QStringLiteral("../t"));
    QCOMPARE(reset.count(), 1);
    QCOMPARE(preview.lblCounts->text(),
             QStringLiteral("3 files: 1 renamed, 1 replaces another file, 1 not renamed"));
    QCOMPARE(preview.model()->rowCount(), 3);
    QCOMPARE(preview.model()->targetFolderShown(), QStringLiteral("../t"));
    QCOMPARE(preview.model()->stage(), PlanStage::Planned);
    QVERIFY(!preview.isVisible());
}

void tst_frmPreview::whatWasDoneStaysAboveThePlanUntilTheNextChange()
{
    frmPreview preview;
    QVERIFY(preview.lblResult->isHidden());
    // The files as they are after the batch: already under their new names.
    preview.setPlan({QStringLiteral("H001.JPG")},
                    {failed(RenameStatus::SameName, QStringLiteral("H001.JPG"))});
    preview.showDone(QStringLiteral("1 renamed, 1 not renamed (name taken)"),
                     QStringLiteral("IMG_2.JPG: a file of that name exists"));
    QVERIFY(QTest::qWaitForWindowExposed(&preview));
    QVERIFY(preview.lblResult->isVisible());
    QCOMPARE(preview.lblResult->text(), QStringLiteral("1 renamed, 1 not renamed (name taken)"));
    QCOMPARE(preview.lblResult->toolTip(), QStringLiteral("IMG_2.JPG: a file of that name exists"));
    // The table and its counts stay the plan of now.
    QCOMPARE(preview.model()->currentNames(), QStringList{QStringLiteral("H001.JPG")});
    QCOMPARE(preview.model()->stage(), PlanStage::Planned);
    QCOMPARE(preview.lblCounts->text(), QStringLiteral("1 file: 1 unchanged"));

    // The next plan is the next change: the line goes.
    preview.setPlan({QStringLiteral("H001.JPG")}, {done(QStringLiteral("Trip001.JPG"))});
    QVERIFY(preview.lblResult->isHidden());
    QCOMPARE(preview.lblResult->text(), QString());
    QCOMPARE(preview.lblCounts->text(), QStringLiteral("1 file: 1 renamed"));
}

void tst_frmPreview::escapeCloses()
{
    frmPreview preview;
    preview.setPlan({QStringLiteral("IMG_1.JPG")}, {done(QStringLiteral("H001.JPG"))});
    preview.show();
    QVERIFY(QTest::qWaitForWindowExposed(&preview));
    preview.tblPlan->setFocus();
    QTest::keyClick(preview.tblPlan, Qt::Key_Down);
    QVERIFY(preview.isVisible());
    QTest::keyClick(preview.tblPlan, Qt::Key_Escape);
    QVERIFY(!preview.isVisible());
}

void tst_frmPreview::columnsAreSizedOnceAndRowsAreFixed()
{
    frmPreview preview;
    preview.resize(900, 400);
    QCOMPARE(preview.tblPlan->wordWrap(), false);
    QCOMPARE(preview.tblPlan->verticalHeader()->sectionResizeMode(0), QHeaderView::Fixed);
    QCOMPARE(preview.tblPlan->horizontalHeader()->sectionResizeMode(0), QHeaderView::Interactive);

    const QString longName(120, u'x');
    preview.setPlan({longName, QStringLiteral("a")},
                    {done(QStringLiteral("H001.JPG")), done(QStringLiteral("H002.JPG"))});
    const int nameWidth = preview.tblPlan->columnWidth(PlanModel::NameColumn);
    QVERIFY2(nameWidth <= 300, "no column takes more than a third of the window");
    QVERIFY(nameWidth > preview.tblPlan->columnWidth(PlanModel::NewNameColumn));

    // The user's width stays through the next plan.
    preview.tblPlan->setColumnWidth(PlanModel::NameColumn, 77);
    preview.setPlan({QStringLiteral("b")}, {done(QStringLiteral("H001.JPG"))});
    QCOMPARE(preview.tblPlan->columnWidth(PlanModel::NameColumn), 77);
}

QTEST_MAIN(tst_frmPreview)
#include "tst_frmpreview.moc"
