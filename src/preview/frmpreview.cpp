#include "preview/frmpreview.h"

#include "preview/plancounts.h"
#include "preview/planmodel.h"

#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QTableView>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// The rows the columns are sized from: enough to see the names of the batch, few enough that
// sizing costs nothing next to the paint.
constexpr int kSizingRows = 200;

} // namespace

frmPreview::frmPreview(QWidget *parent)
    : QWidget(parent, Qt::Window)
    , m_model(new PlanModel(this))
{
    setObjectName(QStringLiteral("frmPreview"));
    setWindowTitle(tr("Preview - Varnoke"));
    setWindowModality(Qt::NonModal);

    lblCounts = new QLabel(this);
    lblCounts->setObjectName(QStringLiteral("lblCounts"));
    lblCounts->setTextFormat(Qt::PlainText);

    tblPlan = new QTableView(this);
    tblPlan->setObjectName(QStringLiteral("tblPlan"));
    tblPlan->setModel(m_model);
    tblPlan->setWordWrap(false);
    tblPlan->setTextElideMode(Qt::ElideMiddle);
    tblPlan->setSelectionBehavior(QAbstractItemView::SelectRows);
    tblPlan->setEditTriggers(QAbstractItemView::NoEditTriggers);
    tblPlan->setShowGrid(false);
    tblPlan->setAlternatingRowColors(true);
    tblPlan->setCornerButtonEnabled(false);
    tblPlan->setAccessibleName(tr("Files of the batch"));
    lblCounts->setBuddy(tblPlan);

    // One fixed height for every row, so that the view never measures a row to lay them out.
    QHeaderView *rows = tblPlan->verticalHeader();
    rows->setSectionResizeMode(QHeaderView::Fixed);
    rows->setDefaultSectionSize(fontMetrics().height() + 6);
    rows->hide();

    QHeaderView *columns = tblPlan->horizontalHeader();
    columns->setSectionResizeMode(QHeaderView::Interactive);
    columns->setStretchLastSection(true);
    columns->setHighlightSections(false);
    columns->setResizeContentsPrecision(kSizingRows);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(lblCounts);
    layout->addWidget(tblPlan, 1);

    lblCounts->setText(countsLine(PlanCounts()));
    resize(fontMetrics().averageCharWidth() * 100, fontMetrics().height() * 30);
}

frmPreview::~frmPreview() = default;

void frmPreview::setPlan(const QStringList &currentNames, const QList<RenameOutcome> &plan,
                         const QString &targetFolderShown)
{
    setOutcomes(currentNames, plan, targetFolderShown, PlanStage::Planned);
}

void frmPreview::showResult(const QStringList &currentNames, const QList<RenameOutcome> &outcomes,
                            const QString &targetFolderShown)
{
    setOutcomes(currentNames, outcomes, targetFolderShown, PlanStage::Done);
    show();
    raise();
}

void frmPreview::setOutcomes(const QStringList &currentNames, const QList<RenameOutcome> &outcomes,
                             const QString &targetFolderShown, PlanStage stage)
{
    m_model->setPlan(currentNames, outcomes, targetFolderShown, stage);
    lblCounts->setText(countsLine(planCounts(outcomes, m_model->padding()), stage));
    if (!m_columnsSized && !outcomes.isEmpty())
        sizeColumns();
}

void frmPreview::sizeColumns()
{
    // From the first rows only (the header's precision), and never wider than a third of the
    // window each: the last column takes what is left.
    const int widest = std::max(width() / 3, fontMetrics().averageCharWidth() * 12);
    for (int column = 0; column < PlanModel::WhatHappensColumn; ++column) {
        tblPlan->resizeColumnToContents(column);
        tblPlan->setColumnWidth(column, std::min(tblPlan->columnWidth(column), widest));
    }
    m_columnsSized = true;
}

void frmPreview::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        close();
        return;
    }
    QWidget::keyPressEvent(event);
}
