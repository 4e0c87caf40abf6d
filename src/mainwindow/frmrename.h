#pragma once

#include "mainwindow/commandline.h"
#include "rename/renameoptions.h"
#include "settings/cregsettings.h"

#include <QMainWindow>
#include <QSet>
#include <QStringList>
#include <QTimer>

#include <memory>
#include <optional>
#include <vector>

class QAction;
class BatchJournal;
class BatchRunner;
class clsSetDisabled;
struct BatchReport;
struct UndoOutcome;
struct JournalBatch;
struct UndoReport;
class frmPreview;
class QGroupBox;
class QLabel;
class QMenu;
class QProgressBar;
class QPushButton;
class QScreen;

namespace platform {
class CheckBox;
class ComboBox;
class FileListBox;
class FileResult;
class FolderTreeview;
class MinimumSizeLimiter;
class OptionButtonArray;
class TextBox;
class UpDown;
} // namespace platform

// The main window: the folder tree and the file list at the top, and below them the panel with
// the new name, the numbering and duplicate options, the mask, the target directory and the
// Rename and Exit buttons. Pressing Rename renames every selected file of the list, in list
// order, to the next name of the series.
//
// The controls and menu items carry their design names as object names; they are the window's
// own, and anything outside it finds one by that name. Every handler runs on the GUI thread and
// lets no exception out.
//
// Creating the window builds it as designed; Form_Load then restores it and reads the command
// line, and only a window whose Form_Load went through is shown:
//
//     frmRename window(arguments);
//     if (!window.Form_Load())
//         return 0; // the first item named on the command line does not exist
//     window.show();
class frmRename : public QMainWindow
{
    Q_OBJECT
public:
    // `commandLine` holds the program's arguments, each as the system passed it: none, one
    // folder, or files.
    explicit frmRename(const QStringList &commandLine = QStringList(), QWidget *parent = nullptr);
    ~frmRename() override;

    // The window state as the layout reads it: 0 normal, 1 minimized, 2 maximized.
    int WindowState() const;

    // Set by start-up when the window was opened for files or a folder named on the command
    // line: the window then closes after one batch.
    bool mbCommandLine = false;

    // Start-up and shut-down. Form_Load restores the window position, the options and the
    // histories and opens the window on what the command line names. It answers false when the
    // first item of the command line does not exist: start-up ends there, and the program ends
    // without showing the window, running its unload or saving anything. Form_Unload saves the
    // options, the histories and the window position; closing is never refused.
    bool Form_Load();
    void Form_Unload(int &Cancel);

    // Layout.
    void Form_Resize();
    // How much larger than its design the window is laid out: the desktop's font against the
    // design's (platform::designScale), fixed when the window is made. Where that would make the
    // window larger than the room its screen has, the window takes a smaller font and the scale
    // of that font, so that the whole design fits in its proportions.
    double designScale() const { return m_designScale; }
    // The client area as designed, at the window's scale; the window is never smaller.
    QSize designClientSize() const;

    // The batch.
    void cmdRename_Click();
    // Renames entry piIndex of the file list to the series name of plNumber and advances
    // plNumber, with the options the controls hold now. Runs inside a batch that
    // cmdRename_Click has begun.
    void subRename(qint32 piIndex, qint32 &plNumber);

    // Numbering and duplicate options.
    void optDuplicate_Click(int Index);
    void udnNext_Change(qint32 &Increment);
    void udnIncrement_Change(qint32 &Increment);
    void udnDigits_Change(qint32 &Increment);

    // The file and folder pane.
    void FolderTreeview1_FolderChange(const QString &FolderPath);
    void filFiles_KeyUp(int &KeyCode, int &Shift);
    void filFiles_DblClick();
    void cmbMask_Change();
    void cmbMask_Click();
    void chkMove_Click();
    void cmdBrowse_Click();
    void cmdClose_Click();

    // The menus.
    void mnuFileClearNameHistory_Click();
    void mnuFileClearDirectoryHistory_Click();
    void mnuHelpAbout_Click();

    // What runs the window's batches and their undo.
    BatchRunner &runner() { return *m_runner; }
    frmPreview *preview() const { return m_preview.get(); }
    void mnuViewPreview_Click();
    // Puts the files of the newest batch not undone back, as far as they can go, and tells what
    // could not in the status line.
    void mnuFileUndo_Click();
    BatchJournal &journal() { return *m_journal; }
    // Works out what the batch would do now and shows it in the status line and the preview; a
    // change of the choices asks for it, and changes close together are taken at once.
    void showPlan();
    void planLater();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void changeEvent(QEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    // Files or a folder dropped from a file manager are selected as the command line selects
    // them, but the window stays open after the batch.
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dragMoveEvent(QDragMoveEvent *event) override;
    void dropEvent(QDropEvent *event) override;

private:
    // Controls, in the order of the design: the window's own, then the panel's.
    platform::FolderTreeview *FolderTreeview1 = nullptr;
    platform::FileListBox *filFiles = nullptr;
    QWidget *fraControls = nullptr;
    QLabel *Label1 = nullptr;
    platform::ComboBox *cmbStub = nullptr;
    QLabel *Label2 = nullptr;
    platform::TextBox *txtNext = nullptr;
    platform::UpDown *udnNext = nullptr;
    QLabel *Label3 = nullptr;
    platform::TextBox *txtIncrement = nullptr;
    platform::UpDown *udnIncrement = nullptr;
    QLabel *Label4 = nullptr;
    platform::ComboBox *cmbMask = nullptr;
    QGroupBox *Frame4 = nullptr;
    QWidget *Picture2 = nullptr;
    platform::OptionButtonArray *optDuplicate = nullptr;
    QGroupBox *Frame3 = nullptr;
    platform::CheckBox *chkEnable = nullptr;
    platform::TextBox *txtDigits = nullptr;
    platform::UpDown *udnDigits = nullptr;
    QPushButton *cmdRename = nullptr;
    QPushButton *cmdClose = nullptr;
    platform::CheckBox *chkMove = nullptr;
    platform::ComboBox *cmbTarget = nullptr;
    QPushButton *cmdBrowse = nullptr;

    // The menu bar.
    QMenu *mnuFile = nullptr;
    QAction *mnuFileUndo = nullptr; // beside the design: the journal's undo
    QAction *mnuFileUndoSep = nullptr;
    QAction *mnuFileClearNameHistory = nullptr;
    QAction *mnuFileClearDirectoryHistory = nullptr;
    QAction *mnuFileSep = nullptr;
    QAction *mnuFileExit = nullptr;
    QMenu *mnuView = nullptr;
    QAction *mnuViewPreview = nullptr;
    QMenu *mnuHelp = nullptr;
    QAction *mnuHelpAbout = nullptr;

    // Beside the designed window: the line under it that tells what is chosen and what the last
    // batch did, and the preview of the batch (made when first asked for).
    QLabel *lblStatus = nullptr;
    // A batch that takes a while shows how far it is, and can be stopped before its next file.
    QWidget *fraProgress = nullptr;
    QLabel *lblProgress = nullptr;
    QProgressBar *barProgress = nullptr;
    QPushButton *cmdCancel = nullptr;

    void fitToScreen(const QScreen *screen);
    void createControls();
    // The files a drag offers, when the window takes it (as a link or a copy, and not during a
    // batch), the event accepted or ignored accordingly; none when it is not taken.
    QStringList acceptDrop(QDropEvent *event);
    void nameControls();
    void createMenus();
    void setTabOrderByIndex();
    void connectHandlers();

    // The batch's settings as the controls hold them now.
    RenameSettings currentSettings() const;
    int selectedDuplicate() const;

    bool openCommandLine();
    // Goes to the folder of the first item and selects the items there, all files of the folder
    // when the one item is a folder; false when the first item does not exist.
    bool selectNamedItems(QStringList items);
    // The items the last command line or drop named that selected nothing, while the list
    // shows the folder they were looked up in.
    QList<commandline::UnselectedItem> m_unselected;
    bool listShowsFolder(const QString &folder) const;
    void restoreOptions();
    void loadHistory(platform::ComboBox &box, const QString &word, const QString &defaultValue);
    void clearHistory(platform::ComboBox &box, const QString &word);

    QStringList m_commandLine;
    CRegSettings m_settings;
    std::unique_ptr<platform::MinimumSizeLimiter> m_limiter;
    double m_designScale = 1;
    // A batch or an undo runs, or a batch's end is being shown.
    bool batchRunning() const;
    // Makes the window busy for a batch or an undo; the guard returned lets go on return unless
    // the job goes on.
    auto holdBusyUntilEnd();
    void batchEnded(const BatchReport &report);
    void undoEnded(const UndoOutcome &outcome);
    void showResult(const BatchReport &batch);
    void showProgress(qsizetype total);
    void updateProgress(qsizetype done, qsizetype total);
    void hideProgress();
    std::unique_ptr<frmPreview> m_preview;
    std::unique_ptr<BatchJournal> m_journal;
    std::unique_ptr<BatchRunner> m_runner; // after the journal it records in
    // Keeps the window busy from the start of a batch or an undo that goes on from the event
    // loop until its end has been shown.
    std::unique_ptr<clsSetDisabled> m_batchBusy;
    bool m_inBatchEnd = false;
    // Ctrl+Z in a field undoes the last batch, from its end until the field is edited again.
    bool m_undoKeyUndoesBatch = false;
    QSet<const QObject *> m_editedSinceBatch;
    void keyUndoesBatch();
    bool m_startingUp = false;
    // Asks whether to rename without a journal, `journaled` telling why there is none.
    bool renameWithoutUndo(const platform::FileResult &journaled);
    void updateUndo(const QList<JournalBatch> &listed);
    // Tells in the status line, and its tooltip, what the undo of `batch` did, and whether the
    // journal recorded it (`recorded`, as undoRecorded answers).
    void showUndoReport(const UndoReport &report, const JournalBatch &batch,
                        const platform::FileResult &recorded);
    // Whether it undid or kept a batch, and so changed the journal.
    bool offerInterruptedUndo(const QList<JournalBatch> &listed);
    QTimer m_planTimer;
    bool m_closeAfterBatch = false;
    bool m_unloaded = false;
};
