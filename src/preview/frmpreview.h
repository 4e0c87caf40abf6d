#pragma once

#include "preview/outcometext.h"
#include "rename/renameoutcome.h"

#include <QList>
#include <QStringList>
#include <QWidget>

class PlanModel;
class QLabel;
class QTableView;

// The preview window: what a batch will do, or did, file by file. A line of counts sits above a
// table of the files' names, new names and outcomes. It is a window of its own, not modal, so
// that the main window stays usable while it is open; Esc closes it.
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
    void setPlan(const QStringList &currentNames, const QList<RenameOutcome> &plan,
                 const QString &targetFolderShown = QString());
    // Shows what a batch that ran did, and brings the window up.
    void showResult(const QStringList &currentNames, const QList<RenameOutcome> &outcomes,
                    const QString &targetFolderShown = QString());

    // Puts the window where it has no place of the user's own: beside `mainWindow`, wholly on
    // the room of that window's screen, and never over `controls`, a child of `mainWindow` that
    // holds what the user works with (previewPlacement tells the rule). For a window not shown
    // yet, the window manager's frame is taken to be like the main window's.
    void placeBeside(const QWidget &mainWindow, const QWidget &controls);

    // The size the window asks for: room for three columns of names and some 25 rows.
    QSize sizeHint() const override;

    PlanModel *model() const { return m_model; }
    QLabel *lblCounts = nullptr;
    QTableView *tblPlan = nullptr;

protected:
    void keyPressEvent(QKeyEvent *event) override;

private:
    void setOutcomes(const QStringList &currentNames, const QList<RenameOutcome> &outcomes,
                     const QString &targetFolderShown, PlanStage stage);
    void sizeColumns();

    PlanModel *m_model = nullptr;
    bool m_columnsSized = false;
};
