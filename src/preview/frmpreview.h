#pragma once

#include "preview/freeseries.h"
#include "preview/outcometext.h"
#include "preview/previewplacement.h"
#include "rename/renameoutcome.h"

#include <QList>
#include <QStringList>
#include <QWidget>

class PlanModel;
class QLabel;
class QTableView;

// The preview window: what a batch will do, file by file. A line of counts sits above a table of
// the files' names, new names and outcomes; right after a batch or an undo, a line above them
// tells what that did, while the table already shows what a batch would do now. It is a window
// of its own, not modal, so that the main window stays usable while it is open; Esc closes it.
//
//     frmPreview preview;
//     preview.setPlan(names, RenameEngine::plan(options, folder, names, first), target);
//     preview.placeBeside(mainWindow, controls);
//     preview.show();
//
// The table is as quick for 100,000 files as for ten: rows are of one fixed height and the
// columns are sized once, from the first rows, when the first files arrive; after that the
// user's widths stay.
class frmPreview : public QWidget
{
    Q_OBJECT
public:
    explicit frmPreview(QWidget *parent = nullptr);
    ~frmPreview() override;

    // Shows what a dry run of the batch found; `currentNames` has one name for each outcome.
    // What the last batch or undo did goes out of view: this is the next change.
    void setPlan(const QStringList &currentNames, const QList<RenameOutcome> &plan,
                 const QString &targetFolderShown = QString());
    // The same for a batch whose new names are all free: each row is made when it is shown.
    void setSeries(const QStringList &currentNames, const FreeSeries &series,
                   const QString &targetFolderShown = QString());
    // Tells in the line above the plan what the batch or the undo that has just ended did
    // (`line`, with `details` as its tip), and brings the window up. The table stays the plan
    // last set, which after a batch is to be the plan of the files as they are now: set that
    // first, since a plan set after this takes the line away again.
    void showDone(const QString &line, const QString &details = QString());

    // Puts the window where it has no place of the user's own: beside `mainWindow`, wholly on
    // the room of that window's screen, and never over `controls`, a child of `mainWindow` that
    // holds what the user works with (previewPlacement tells the rule). For a window not shown
    // yet, the window manager's frame is taken to be like the main window's.
    void placeBeside(const QWidget &mainWindow, const QWidget &controls);
    // The rectangles placeBeside goes by.
    PreviewRoom roomBeside(const QWidget &mainWindow, const QWidget &controls) const;

    // The size the window asks for: room for three columns of names and some 25 rows.
    QSize sizeHint() const override;

    PlanModel *model() const { return m_model; }
    QLabel *lblResult = nullptr;
    QLabel *lblCounts = nullptr;
    QTableView *tblPlan = nullptr;

protected:
    void keyPressEvent(QKeyEvent *event) override;

private:
    void sizeColumns();

    PlanModel *m_model = nullptr;
    bool m_columnsSized = false;
};
