#include "preview/frmpreview.h"

#include "preview/plancounts.h"
#include "preview/planmodel.h"
#include "preview/previewplacement.h"

#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QScreen>
#include <QTableView>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// The rows the columns are sized from: enough to see the names of the batch, few enough that
// sizing costs nothing next to the paint.
constexpr int kSizingRows = 200;

// The least room beside the main window worth taking: three columns of some 14 characters each,
// and a few rows under the lines. A main window in the middle of a 1366 x 768 screen leaves 311
// pixels on either side, which is room enough to keep the preview off the window's files.
constexpr int kLeastWidth = 300;
constexpr int kLeastRows = 6;

// Room for three columns of names and some 25 rows, in the window's font.
QSize designedSize(const QWidget &window)
{
    return {window.fontMetrics().averageCharWidth() * 100, window.fontMetrics().height() * 30};
}

QMargins framedMargins(const QWidget &window)
{
    const QRect frame = window.frameGeometry();
    const QRect inner = window.geometry();
    return {inner.left() - frame.left(), inner.top() - frame.top(), frame.right() - inner.right(),
            frame.bottom() - inner.bottom()};
}

// The window manager's frame around `window`: its own once it has one, else that of `like`, a
// window of the program that is framed already and framed alike.
QSize frameExtent(const QWidget &window, const QWidget &like)
{
    QMargins margins = framedMargins(window);
    if (margins.isNull())
        margins = framedMargins(like);
    return {margins.left() + margins.right(), margins.top() + margins.bottom()};
}

} // namespace

frmPreview::frmPreview(QWidget *parent)
    : QWidget(parent, Qt::Window)
    , m_model(new PlanModel(this))
{
    setObjectName(QStringLiteral("frmPreview"));
    setWindowTitle(tr("Preview - Varnoke"));
    setWindowModality(Qt::NonModal);

    // What the last batch or undo did, in the main window's words; bold, so that it reads apart
    // from the counts of the plan under it.
    lblResult = new QLabel(this);
    lblResult->setObjectName(QStringLiteral("lblResult"));
    lblResult->setTextFormat(Qt::PlainText);
    lblResult->setWordWrap(true);
    QFont bold = lblResult->font();
    bold.setBold(true);
    lblResult->setFont(bold);
    lblResult->hide();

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
    layout->addWidget(lblResult);
    layout->addWidget(lblCounts);
    layout->addWidget(tblPlan, 1);

    lblCounts->setText(countsLine(PlanCounts()));
    resize(designedSize(*this));
}

frmPreview::~frmPreview() = default;

QSize frmPreview::sizeHint() const
{
    return designedSize(*this);
}

void frmPreview::setPlan(const QStringList &currentNames, const QList<RenameOutcome> &plan,
                         const QString &targetFolderShown)
{
    lblResult->hide();
    lblResult->clear();
    lblResult->setToolTip(QString());
    m_model->setPlan(currentNames, plan, targetFolderShown, PlanStage::Planned);
    lblCounts->setText(countsLine(planCounts(plan, m_model->padding())));
    if (!m_columnsSized && !plan.isEmpty())
        sizeColumns();
}

void frmPreview::setSeries(const QStringList &currentNames, const FreeSeries &series,
                           const QString &targetFolderShown)
{
    lblResult->hide();
    lblResult->clear();
    lblResult->setToolTip(QString());
    m_model->setSeries(currentNames, series, targetFolderShown, PlanStage::Planned);
    lblCounts->setText(countsLine(series.counts));
    if (!m_columnsSized && !currentNames.isEmpty())
        sizeColumns();
}

void frmPreview::showDone(const QString &line, const QString &details)
{
    lblResult->setText(line);
    lblResult->setToolTip(details);
    lblResult->setVisible(!line.isEmpty());
    show();
    raise();
}

PreviewRoom frmPreview::roomBeside(const QWidget &mainWindow, const QWidget &controls) const
{
    PreviewRoom room;
    const QScreen *screen = mainWindow.screen();
    if (!screen)
        return room;
    const QSize frame = frameExtent(*this, mainWindow);
    room.screen = screen->availableGeometry();
    room.mainWindow = mainWindow.frameGeometry();
    room.controls = QRect(controls.mapToGlobal(QPoint(0, 0)), controls.size());
    room.wanted = sizeHint().expandedTo(minimumSizeHint()) + frame;
    // The rows, and as much again as two rows for the lines and the header above them.
    const int row = tblPlan->verticalHeader()->defaultSectionSize();
    room.least = QSize(kLeastWidth, row * (kLeastRows + 2)) + frame;
    return room;
}

void frmPreview::placeBeside(const QWidget &mainWindow, const QWidget &controls)
{
    const PreviewRoom room = roomBeside(mainWindow, controls);
    if (room.screen.isEmpty())
        return;
    const QSize frame = frameExtent(*this, mainWindow);
    const QRect placed = previewPlacement(room);
    // A window's position is its frame's.
    move(placed.topLeft());
    resize(placed.size() - frame);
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
