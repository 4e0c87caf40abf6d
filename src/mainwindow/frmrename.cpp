#include "mainwindow/frmrename.h"

#include "batch/batchrunner.h"
#include "controlhelpers/busyguard.h"
#include "controlhelpers/listextras.h"
#include "controlhelpers/shellhelpers.h"
#include "diagnostics/errorreport.h"
#include "dialogs/frmabout.h"
#include "dialogs/frmbrowse.h"
#include "journal/batchjournal.h"
#include "journal/undobatch.h"
#include "journal/undomark.h"
#include "mainwindow/controlsettings.h"
#include "mainwindow/fieldstep.h"
#include "mainwindow/formlayout.h"
#include "mainwindow/history.h"
#include "mainwindow/notify.h"
#include "mainwindow/undosummary.h"
#include "platform/files/directoryindex.h"
#include "platform/files/pathname.h"
#include "platform/forms/accessiblenames.h"
#include "platform/forms/apptitle.h"
#include "platform/forms/beep.h"
#include "platform/forms/checkbox.h"
#include "platform/forms/combobox.h"
#include "platform/forms/designscale.h"
#include "platform/forms/filelistbox.h"
#include "platform/forms/foldertreeview.h"
#include "platform/forms/formenabled.h"
#include "platform/forms/keycodes.h"
#include "platform/forms/minimumsizelimiter.h"
#include "platform/forms/msgbox.h"
#include "platform/forms/optionbuttonarray.h"
#include "platform/forms/screen.h"
#include "platform/forms/textbox.h"
#include "platform/forms/updown.h"
#include "platform/hive/registry.h"
#include "platform/runtime/conversions.h"
#include "platform/runtime/vberror.h"
#include "platform/shell/shellinfo.h"
#include "preview/freeseries.h"
#include "preview/frmpreview.h"
#include "preview/plancounts.h"
#include "preview/planmodel.h"
#include "preview/statustext.h"
#include "rename/renameengine.h"
#include "settings/formposition.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QCoreApplication>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFontMetrics>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHash>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QMimeData>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QScopeGuard>
#include <QScreen>
#include <QStatusBar>
#include <QStyle>
#include <QUrl>

#include <algorithm>
#include <climits>
#include <cstdio>
#include <limits>
#include <unistd.h>
#include <utility>
#include <vector>

using namespace platform;

namespace {

// A batch or an undo runs right away for this long, and then in slices from the event loop, so
// that the window paints at a steady pace; past the second time it shows its progress and can
// be cancelled.
constexpr qint64 kQuietMs = 50;
constexpr qint64 kLongMs = 300;

// What a window manager's frame is taken to need before the window is shown and its frame known:
// a title bar and a border on every side, in logical pixels.
constexpr int kFrameTitle = 32;
constexpr int kFrameBorder = 4;
// A window that is larger than its screen is made smaller, its font too, but no font smaller
// than this (in points).
constexpr double kSmallestPoints = 6;

// Every option and history of the window lives in this section of its settings store.
const QString kSettings = QStringLiteral("Settings");

// At most this many entries of each history are read back, whatever was written.
constexpr int kHistoryReadLimit = 15;

// Places a control of the design: its name, and its position and size in twips within its
// container, at the window's scale.
template<typename Control>
Control *designed(double scale, Control *control, const char *name, double left, double top,
                  double width, double height)
{
    control->setObjectName(QLatin1String(name));
    control->setGeometry(designRect(left, top, width, height, scale));
    return control;
}

QLabel *designedLabel(double scale, QWidget *container, const char *name, const QString &caption,
                      double left, double top, double width, double height)
{
    auto *label = designed(scale, new QLabel(caption, container), name, left, top, width, height);
    // A label's caption starts at its top-left corner whatever its height.
    label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    return label;
}

// The text field a key event reaching this object is for: the object itself, or an editable
// combo box's own field.
const QLineEdit *textField(const QObject *object)
{
    if (const auto *box = qobject_cast<const QComboBox *>(object))
        return box->lineEdit();
    return qobject_cast<const QLineEdit *>(object);
}

// The room a frame leaves for its contents: below the style's title and inside its lines, with a
// frame line's width more on each side so that nothing touches a line.
QRect frameInside(const QGroupBox *frame)
{
    const int gap = frame->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, frame);
    return frame->contentsRect().adjusted(gap, gap, -gap, -gap);
}

// The design keeps a fixed band at a frame's top for its title, and a style may draw the title
// taller or the lines thicker. The contents then move down and to the right, together so that
// their arrangement stays, as far as the style's title and lines need.
void keepInsideFrame(QGroupBox *frame)
{
    const QRect inside = frameInside(frame);
    const QList<QWidget *> contents = frame->findChildren<QWidget *>(Qt::FindDirectChildrenOnly);
    QRect used;
    for (const QWidget *control : contents)
        used |= control->geometry();
    const QPoint shift(std::max(0, inside.left() - used.left()),
                       std::max(0, inside.top() - used.top()));
    if (shift.isNull())
        return;
    for (QWidget *control : contents)
        control->move(control->pos() + shift);
}

// An up-down control adjoins its field: as high as the field, right of its right edge.
void besideField(UpDown *arrows, const QWidget *field)
{
    arrows->setGeometry(field->geometry().right() + 1, field->y(), arrows->width(),
                        field->height());
}

// The desktop's font may need more room for a caption than the design gave it: the control
// then grows to the right as far as the caption needs, never over another control of its
// container nor past the container's edge (for a frame, its lines), and a label grows down to
// a whole line.
void widenIntoFreeRoom(QWidget *control)
{
    QWidget *container = control->parentWidget();
    if (!container)
        return;
    const QRect own = control->geometry();
    if (qobject_cast<QLabel *>(control))
        control->resize(own.width(), std::max(own.height(), control->sizeHint().height()));
    const int needed = control->sizeHint().width();
    if (needed <= own.width())
        return;
    const auto *frame = qobject_cast<const QGroupBox *>(container);
    int room = (frame ? frameInside(frame).right() + 1 : container->width()) - own.left();
    for (const QObject *child : container->children()) {
        const auto *sibling = qobject_cast<const QWidget *>(child);
        if (!sibling || sibling == control || sibling->isWindow())
            continue;
        const QRect other = sibling->geometry();
        const bool sideBySide = other.top() <= own.bottom() && other.bottom() >= own.top();
        if (sideBySide && other.left() > own.right())
            room = std::min(room, other.left() - own.left());
    }
    control->resize(std::max(own.width(), std::min(needed, room)), control->height());
}

// A check box or an option button whose indicator is taller than the design's row (a style's
// indicator keeps its size when a small screen makes the window's font smaller) grows about its
// middle as far as its indicator needs, never over a neighbour above or below it nor past its
// container's edges, so that no indicator is cut.
void heightenIntoFreeRoom(QWidget *control)
{
    const QWidget *container = control->parentWidget();
    const QRect own = control->geometry();
    const QStyle::PixelMetric indicator = qobject_cast<const QRadioButton *>(control)
        ? QStyle::PM_ExclusiveIndicatorHeight
        : QStyle::PM_IndicatorHeight;
    const int needed = control->style()->pixelMetric(indicator, nullptr, control);
    if (!container || needed <= own.height())
        return;
    int top = 0;
    int bottom = container->height();
    for (const QObject *child : container->children()) {
        const auto *sibling = qobject_cast<const QWidget *>(child);
        if (!sibling || sibling == control || sibling->isWindow())
            continue;
        const QRect other = sibling->geometry();
        if (other.right() < own.left() || other.left() > own.right())
            continue;
        if (other.bottom() < own.top())
            top = std::max(top, other.bottom() + 1);
        else if (other.top() > own.bottom())
            bottom = std::min(bottom, other.top());
    }
    const int height = std::min(needed, bottom - top);
    if (height <= own.height())
        return;
    const int y = std::clamp(own.center().y() - height / 2, top, bottom - height);
    control->setGeometry(own.x(), y, own.width(), height);
}

// The field moved by the step that its arrows reported, negated in place; a field that cannot
// be stepped keeps what it shows. The lowest 32-bit step has no negation and is left as it is.
void stepField(TextBox *field, qint32 &Increment)
{
    if (Increment == std::numeric_limits<qint32>::min())
        return;
    Increment = -Increment;
    if (const std::optional<qint32> value = numbering::steppedValue(field->Text(), Increment))
        field->setText(QString::number(*value));
}

// The local files and folders a drop names, in its order; none when any of them is not a
// local file (a web address, a file on another host), so such a drop is refused whole. The names
// are taken from the address's bytes: a file manager writes a name that is not UTF-8 as
// escaped bytes.
QStringList droppedItems(const QMimeData *data)
{
    QStringList items;
    if (!data || !data->hasUrls())
        return items;
    for (const QUrl &url : data->urls()) {
        if (!url.isLocalFile() || !(url.host().isEmpty() || url.host() == u"localhost"))
            return {};
        const QByteArray bytes
            = QByteArray::fromPercentEncoding(url.path(QUrl::FullyEncoded).toLatin1());
        if (bytes.isEmpty())
            return {};
        items.append(fromNativePath(bytes));
    }
    return items;
}

// The names of the list's entries at these rows (ascending, each once), in their order.
QStringList namesAt(const FileListBox &list, const QList<qint32> &rows)
{
    // Every row: the list's own names, shared rather than copied (2.4 MB at 100,000 files).
    if (rows.size() == list.items().size())
        return list.items();
    QStringList names;
    names.reserve(rows.size());
    for (qint32 i : rows)
        names.append(list.List(i));
    return names;
}

// The action a drop of files is taken with: the window only selects them, so it never answers
// "moved", which would tell a file manager that it may remove its originals.
Qt::DropAction referenceAction(Qt::DropActions possible)
{
    if (possible & Qt::LinkAction)
        return Qt::LinkAction;
    if (possible & Qt::CopyAction)
        return Qt::CopyAction;
    return Qt::IgnoreAction;
}

} // namespace

frmRename::frmRename(const QStringList &commandLine, QWidget *parent)
    : QMainWindow(parent)
    , m_commandLine(commandLine)
    , m_journal(std::make_unique<BatchJournal>())
    , m_runner(std::make_unique<BatchRunner>(platform::programIndex(), *m_journal))
{
    setObjectName(QStringLiteral("frmRename"));
    setWindowTitle(tr("Varnoke"));
    setAcceptDrops(true);
    createMenus();
    lblStatus = new QLabel(statusBar());
    lblStatus->setObjectName(QStringLiteral("lblStatus"));
    lblStatus->setTextFormat(Qt::PlainText);
    statusBar()->addWidget(lblStatus, 1);
    fraProgress = new QWidget(statusBar());
    fraProgress->setObjectName(QStringLiteral("fraProgress"));
    auto *progressRow = new QHBoxLayout(fraProgress);
    progressRow->setContentsMargins(0, 0, 0, 0);
    lblProgress = new QLabel(fraProgress);
    lblProgress->setObjectName(QStringLiteral("lblProgress"));
    barProgress = new QProgressBar(fraProgress);
    barProgress->setObjectName(QStringLiteral("barProgress"));
    barProgress->setTextVisible(false);
    barProgress->setAccessibleName(tr("Progress"));
    cmdCancel = new QPushButton(tr("Cancel"), fraProgress);
    cmdCancel->setObjectName(QStringLiteral("cmdCancel"));
    cmdCancel->setAutoDefault(false);
    cmdCancel->setFocusPolicy(Qt::NoFocus);
    progressRow->addWidget(lblProgress);
    progressRow->addWidget(barProgress);
    progressRow->addWidget(cmdCancel);
    statusBar()->addPermanentWidget(fraProgress);
    fraProgress->hide();
    connect(cmdCancel, &QPushButton::clicked, m_runner.get(), &BatchRunner::cancel);
    m_runner->setQuietTime(kQuietMs);
    m_runner->setLongTime(kLongMs);
    connect(m_runner.get(), &BatchRunner::runningLong, this, &frmRename::showProgress);
    connect(m_runner.get(), &BatchRunner::progress, this, &frmRename::updateProgress);
    connect(m_runner.get(), &BatchRunner::batchFinished, this, &frmRename::batchEnded);
    connect(m_runner.get(), &BatchRunner::undoFinished, this, &frmRename::undoEnded);
    statusBar()->setSizeGripEnabled(true);
    // The bars above and below the design are in place: the design is scaled to the font, and
    // to the screen where the font would make it larger than the screen.
    fitToScreen(StoredFormScreen(*this));
    createControls();
    setTabOrderByIndex();
    connectHandlers();
    for (QLineEdit *field : centralWidget()->findChildren<QLineEdit *>()) {
        field->installEventFilter(this);
        connect(field, &QLineEdit::textEdited, this,
                [this, field] { m_editedSinceBatch.insert(field); });
    }
    // An editable combo box hands the keys its field would take to the field itself.
    for (QComboBox *box : centralWidget()->findChildren<QComboBox *>())
        box->installEventFilter(this);
    // The plan follows a change as soon as the events already waiting have run: the keys typed
    // meanwhile (and the paint that shows them) come first, so that a burst of changes is worked
    // out once, and no change waits longer than the work it needs.
    m_planTimer.setSingleShot(true);
    m_planTimer.setInterval(0);
    connect(&m_planTimer, &QTimer::timeout, this, &frmRename::showPlan);
    // The client area as designed; the menu bar comes on top of it, the status bar under it.
    resize(designClientSize()
           + QSize(0, menuBar()->sizeHint().height() + statusBar()->sizeHint().height()));
}

frmRename::~frmRename() = default;

void frmRename::fitToScreen(const QScreen *screen)
{
    m_designScale = platform::designScale(font());
    if (!screen)
        return;
    // The window manager's frame is not known before the window is shown; this much is kept
    // free for a title bar and borders.
    const QSize frame(2 * kFrameBorder, kFrameTitle + 2 * kFrameBorder);
    const QSize room = screen->availableGeometry().size() - frame;
    const auto outerSize = [this] {
        return designClientSize()
            + QSize(0, menuBar()->sizeHint().height() + statusBar()->sizeHint().height());
    };
    QSize outer = outerSize();
    if (outer.width() <= room.width() && outer.height() <= room.height())
        return;
    // Larger than the screen: the whole window, its font too, is made smaller in proportion,
    // as far as a font stays readable. The bars' heights follow the font, so the fit is found in
    // a few rounds.
    QFont smaller = font();
    const bool inPoints = smaller.pointSizeF() > 0;
    double size = inPoints ? smaller.pointSizeF() : smaller.pixelSize();
    const double smallest = inPoints ? kSmallestPoints : kSmallestPoints * 4 / 3;
    for (int round = 0; round < 8 && size > smallest; ++round) {
        const double shrink = std::min(double(room.width()) / outer.width(),
                                       double(room.height()) / outer.height());
        if (shrink >= 1)
            break;
        size = std::max(smallest, size * shrink - (inPoints ? 0.05 : 0.5));
        if (inPoints)
            smaller.setPointSizeF(size);
        else
            smaller.setPixelSize(int(size));
        setFont(smaller);
        m_designScale = platform::designScale(smaller);
        outer = outerSize();
    }
}

QSize frmRename::designClientSize() const
{
    return {designPixels(layout::kDesignClientWidth, m_designScale),
            designPixels(layout::kDesignClientHeight, m_designScale)};
}

void frmRename::createMenus()
{
    mnuFile = menuBar()->addMenu(tr("&File"));
    mnuFile->setObjectName(QStringLiteral("mnuFile"));
    mnuFileUndo = mnuFile->addAction(tr("&Undo Last Batch"));
    mnuFileUndo->setObjectName(QStringLiteral("mnuFileUndo"));
    mnuFileUndo->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Z));
    mnuFileUndo->setEnabled(false);
    mnuFileUndoSep = mnuFile->addSeparator();
    mnuFileUndoSep->setObjectName(QStringLiteral("mnuFileUndoSep"));
    mnuFileClearNameHistory = mnuFile->addAction(tr("Clear &name history"));
    mnuFileClearNameHistory->setObjectName(QStringLiteral("mnuFileClearNameHistory"));
    mnuFileClearDirectoryHistory = mnuFile->addAction(tr("Clear &directory history"));
    mnuFileClearDirectoryHistory->setObjectName(QStringLiteral("mnuFileClearDirectoryHistory"));
    mnuFileSep = mnuFile->addSeparator();
    mnuFileSep->setObjectName(QStringLiteral("mnuFileSep"));
    mnuFileExit = mnuFile->addAction(tr("E&xit"));
    mnuFileExit->setObjectName(QStringLiteral("mnuFileExit"));

    mnuView = menuBar()->addMenu(tr("&View"));
    mnuView->setObjectName(QStringLiteral("mnuView"));
    mnuViewPreview = mnuView->addAction(tr("&Preview"));
    mnuViewPreview->setObjectName(QStringLiteral("mnuViewPreview"));
    mnuViewPreview->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_P));

    mnuHelp = menuBar()->addMenu(tr("&Help"));
    mnuHelp->setObjectName(QStringLiteral("mnuHelp"));
    mnuHelpAbout = mnuHelp->addAction(tr("&About"));
    mnuHelpAbout->setObjectName(QStringLiteral("mnuHelpAbout"));
    nameMenuBar(*menuBar());
}

void frmRename::createControls()
{
    auto *client = new QWidget(this);
    client->setObjectName(QStringLiteral("clientArea"));
    setCentralWidget(client);
    client->installEventFilter(this);
    // The controls show the desktop's font at its size, as the menus and dialogs do; the design
    // grows with it instead.
    const double s = m_designScale;

    FolderTreeview1
        = designed(s, new FolderTreeview(client), "FolderTreeview1", 60, 90, 3930, 1875);
    filFiles = designed(s, new FileListBox(client), "filFiles", 4065, 90, 3720, 1845);
    filFiles->setMultiSelect(ListControl::vbMultiSelectExtended);

    fraControls = designed(s, new QWidget(client), "fraControls", 60, 2040, 7755, 2550);

    Label1 = designedLabel(s, fraControls, "Label1", tr("&New name"), 90, 135, 1515, 180);
    cmbStub = designed(s, new ComboBox(fraControls), "cmbStub", 120, 390, 3060, 315);

    Label2 = designedLabel(s, fraControls, "Label2", tr("Nex&t"), 3240, 135, 570, 180);
    txtNext = designed(s, new TextBox(fraControls), "txtNext", 3255, 375, 495, 300);
    txtNext->setText(QStringLiteral("1"));
    udnNext = designed(s, new UpDown(fraControls), "udnNext", 3780, 345, 375, 375);

    Label3 = designedLabel(s, fraControls, "Label3", tr("&Increment"), 4275, 135, 735, 210);
    txtIncrement = designed(s, new TextBox(fraControls), "txtIncrement", 4275, 375, 624, 300);
    txtIncrement->setText(QStringLiteral("1"));
    udnIncrement = designed(s, new UpDown(fraControls), "udnIncrement", 4920, 345, 375, 375);

    Label4 = designedLabel(s, fraControls, "Label4", tr("File &Mask"), 5595, 135, 690, 195);
    cmbMask = designed(s, new ComboBox(fraControls), "cmbMask", 5595, 360, 1956, 315);

    Frame4 = designed(s, new QGroupBox(tr("Duplicate Name Behaviour"), fraControls), "Frame4", 90,
                      780, 3396, 1140);
    Picture2 = designed(s, new QWidget(Frame4), "Picture2", 105, 210, 3225, 855);
    optDuplicate = new OptionButtonArray(this);
    optDuplicate->setObjectName(QStringLiteral("optDuplicate"));
    optDuplicate->add(designed(s, new OptionButton(tr("&Overwrite existing"), Picture2),
                               "optDuplicate0", 0, 0, 1740, 204),
                      0);
    optDuplicate->add(designed(s, new OptionButton(tr("Next &available"), Picture2),
                               "optDuplicate1", 0, 240, 1740, 204),
                      1);
    optDuplicate->add(designed(s, new OptionButton(tr("Find highe&st free number"), Picture2),
                               "optDuplicate2", 0, 468, 2760, 204),
                      2);
    // The design's choice; the Click handler has not run for it.
    (*optDuplicate)(1)->setValue(true);

    Frame3 = designed(s, new QGroupBox(tr("&Leading zeros"), fraControls), "Frame3", 3765, 780,
                      1548, 1140);
    chkEnable = designed(s, new CheckBox(tr("Enable"), Frame3), "chkEnable", 120, 288, 816, 204);
    chkEnable->setValue(CheckBox::vbChecked);
    txtDigits = designed(s, new TextBox(Frame3), "txtDigits", 75, 705, 624, 300);
    txtDigits->setText(QStringLiteral("3"));
    udnDigits = designed(s, new UpDown(Frame3), "udnDigits", 735, 690, 375, 375);

    cmdRename = designed(s, new QPushButton(tr("Rename"), fraControls), "cmdRename", 5595, 855,
                         1956, 420);
    cmdClose
        = designed(s, new QPushButton(tr("E&xit"), fraControls), "cmdClose", 5595, 1425, 1956, 420);

    chkMove = designed(s, new CheckBox(tr("Move to new &directory"), fraControls), "chkMove", 150,
                       2010, 1560, 324);
    chkMove->setValue(CheckBox::vbGrayed);
    cmbTarget = designed(s, new ComboBox(fraControls), "cmbTarget", 1875, 2010, 5124, 315);
    cmbTarget->setEnabled(false);
    cmdBrowse = designed(s, new QPushButton(QStringLiteral("..."), fraControls), "cmdBrowse", 7080,
                         2010, 480, 276);
    cmdBrowse->setEnabled(false);

    // Rename is the window's default button (Enter, see keyPressEvent); a button that has the
    // focus takes Enter itself, as on a dialog.
    cmdRename->setDefault(true);
    for (QPushButton *button : {cmdRename, cmdClose, cmdBrowse})
        button->setAutoDefault(true);

    for (QGroupBox *frame : {Frame4, Frame3})
        keepInsideFrame(frame);
    besideField(udnNext, txtNext);
    besideField(udnIncrement, txtIncrement);
    besideField(udnDigits, txtDigits);

    for (QWidget *captioned : client->findChildren<QWidget *>()) {
        if (qobject_cast<QLabel *>(captioned) || qobject_cast<QCheckBox *>(captioned)
            || qobject_cast<QRadioButton *>(captioned))
            widenIntoFreeRoom(captioned);
        if (qobject_cast<QCheckBox *>(captioned) || qobject_cast<QRadioButton *>(captioned))
            heightenIntoFreeRoom(captioned);
    }

    nameControls();
}

void frmRename::nameControls()
{
    // What a screen reader says for each control: the caption of the label beside it (without
    // its access key's "&"), which is also the label's buddy. The target folder's box has no
    // label of its own, and the check box that enables it has its caption: the box keeps a name
    // apart from it, as every control does.
    const std::pair<QLabel *, QWidget *> labelled[]
        = {{Label1, cmbStub}, {Label2, txtNext}, {Label3, txtIncrement}, {Label4, cmbMask}};
    for (const auto &[label, field] : labelled) {
        label->setBuddy(field);
        field->setAccessibleName(spokenCaption(label->text()));
    }
    cmbTarget->setAccessibleName(tr("New directory"));
    txtDigits->setAccessibleName(tr("Digits"));
    // The number fields, as their arrows step them: from 0 (a step below it gives 0) to the
    // highest 32-bit number.
    const std::pair<TextBox *, UpDown *> stepped[]
        = {{txtNext, udnNext}, {txtIncrement, udnIncrement}, {txtDigits, udnDigits}};
    for (const auto &[field, arrows] : stepped) {
        field->setNumberRange(0, std::numeric_limits<qint32>::max());
        arrows->setFieldName(field->accessibleName());
    }
    FolderTreeview1->setAccessibleName(tr("Folders"));
    filFiles->setAccessibleName(tr("Files"));
    Frame4->setAccessibleName(spokenCaption(Frame4->title()));
    Frame3->setAccessibleName(spokenCaption(Frame3->title()));
    chkEnable->setAccessibleName(tr("Enable leading zeros"));
    cmdBrowse->setAccessibleName(tr("Browse"));
    cmdClose->setAccessibleName(tr("Exit"));
}

void frmRename::setTabOrderByIndex()
{
    // The controls that can take the focus, by their design tab index; labels, frames and
    // panels take none, nor do the arrows beside the number fields.
    const std::vector<std::pair<int, QWidget *>> byIndex = {
        {0, FolderTreeview1},
        {1, filFiles},
        {3, cmbTarget},
        {4, cmdBrowse},
        {5, chkMove},
        {6, txtIncrement},
        {7, txtNext},
        {8, cmbStub},
        {9, cmdClose},
        {12, (*optDuplicate)(0)},
        {13, (*optDuplicate)(1)},
        {14, (*optDuplicate)(2)},
        {16, txtDigits},
        {17, chkEnable},
        {22, cmbMask},
        {23, cmdRename},
    };
    Q_ASSERT(std::is_sorted(byIndex.cbegin(), byIndex.cend()));
    for (size_t i = 1; i < byIndex.size(); ++i)
        setTabOrder(byIndex[i - 1].second, byIndex[i].second);
    // The lowest tab index has the focus when the window first comes up.
    FolderTreeview1->setFocus();
}

void frmRename::connectHandlers()
{
    connect(cmdRename, &QPushButton::clicked, this, &frmRename::cmdRename_Click);
    connect(cmdClose, &QPushButton::clicked, this, &frmRename::cmdClose_Click);
    // The menu's Exit closes the window as the Exit button does.
    connect(mnuFileExit, &QAction::triggered, this, &frmRename::cmdClose_Click);
    connect(mnuFileClearNameHistory, &QAction::triggered, this,
            &frmRename::mnuFileClearNameHistory_Click);
    connect(mnuFileClearDirectoryHistory, &QAction::triggered, this,
            &frmRename::mnuFileClearDirectoryHistory_Click);
    connect(mnuHelpAbout, &QAction::triggered, this, &frmRename::mnuHelpAbout_Click);

    connect(optDuplicate, &OptionButtonArray::Click, this, &frmRename::optDuplicate_Click);
    connect(udnNext, &UpDown::Change, this, [this](int *step) { udnNext_Change(*step); });
    connect(udnIncrement, &UpDown::Change, this, [this](int *step) { udnIncrement_Change(*step); });
    connect(udnDigits, &UpDown::Change, this, [this](int *step) { udnDigits_Change(*step); });

    connect(FolderTreeview1, &FolderTreeview::FolderChange, this,
            &frmRename::FolderTreeview1_FolderChange);
    connect(filFiles, &FileListBox::KeyUp, this,
            [this](int *KeyCode, int Shift) { filFiles_KeyUp(*KeyCode, Shift); });
    connect(filFiles, &FileListBox::DblClick, this, &frmRename::filFiles_DblClick);
    connect(cmbMask, &ComboBox::Change, this, &frmRename::cmbMask_Change);
    connect(cmbMask, &ComboBox::Click, this, &frmRename::cmbMask_Click);
    connect(chkMove, &CheckBox::Click, this, &frmRename::chkMove_Click);
    connect(cmdBrowse, &QPushButton::clicked, this, &frmRename::cmdBrowse_Click);

    connect(mnuViewPreview, &QAction::triggered, this, &frmRename::mnuViewPreview_Click);
    connect(mnuFileUndo, &QAction::triggered, this, &frmRename::mnuFileUndo_Click);
    // Every choice the batch depends on.
    connect(filFiles, &ListControl::itemSelectionChanged, this, &frmRename::planLater);
    connect(filFiles->model(), &QAbstractItemModel::modelReset, this, [this] {
        // The list reads its folder again (another folder, a new mask, after a batch): the
        // named items that selected nothing are no longer what it shows.
        m_unselected.clear();
        planLater();
    });
    for (TextBox *field : {txtNext, txtIncrement, txtDigits})
        connect(field, &TextBox::Change, this, &frmRename::planLater);
    for (ComboBox *box : {cmbStub, cmbTarget})
        connect(box, &ComboBox::Change, this, &frmRename::planLater);
    for (ComboBox *box : {cmbStub, cmbTarget})
        connect(box, &ComboBox::Click, this, &frmRename::planLater);
    for (CheckBox *box : {chkEnable, chkMove})
        connect(box, &CheckBox::Click, this, &frmRename::planLater);
    connect(optDuplicate, &OptionButtonArray::Click, this, &frmRename::planLater);
}

int frmRename::WindowState() const
{
    if (isMinimized())
        return layout::vbMinimized;
    if (isMaximized())
        return layout::vbMaximized;
    return layout::vbNormal;
}

// ---- Start-up and shut-down ----

bool frmRename::Form_Load()
{
    // The window takes no input until start-up is through.
    clsSetDisabled busy;
    busy.setTargetForm(this);

    // From here on the window cannot be made smaller than its design.
    m_limiter = std::make_unique<MinimumSizeLimiter>(this, designClientSize());

    RestoreFormPosition(*this);

    m_settings.setCompany(QCoreApplication::organizationName());
    m_settings.setAppName(AppTitle());

    // A batch that never ended (the program was killed, the power failed) is the first thing
    // said.
    // One listing of the journal serves both questions (a full journal is 20 batch files).
    const QList<JournalBatch> listed = m_journal->batches();
    updateUndo(offerInterruptedUndo(listed) ? m_journal->batches() : listed);

    const bool opened = openCommandLine();
    // Read once: 100,000 file names from a file manager are 14 MB.
    m_commandLine = QStringList();
    if (!opened)
        return false;

    restoreOptions();
    // The target controls follow the restored box, also when its value did not change.
    chkMove_Click();

    loadHistory(*cmbTarget, QStringLiteral("Target"), QString());
    loadHistory(*cmbStub, QStringLiteral("Stub"), QString());
    loadHistory(*cmbMask, QStringLiteral("Mask"), QStringLiteral("NotFound"));
    if (mbCommandLine) {
        // Opened on files or a folder: the user types the new name and presses Enter.
        cmbStub->setFocus();
        if (QLineEdit *edit = cmbStub->lineEdit())
            edit->selectAll();
    }
    return true;
}

bool frmRename::openCommandLine()
{
    if (m_commandLine.isEmpty()) {
        // The folder of the last run, as it was stored; the tree settles one that is gone. A
        // first run starts in the user's home folder rather than at a collapsed root.
        const QString stored
            = m_settings.GetSetting(kSettings, QStringLiteral("CurrentDir"), QString());
        FolderTreeview1->setSelectedPath(stored.isEmpty() ? homeFolder() : stored);
        return true;
    }

    // The items move on: a list that is changed as they are read must not be copied first.
    const QString first = m_commandLine.constFirst();
    if (!selectNamedItems(std::exchange(m_commandLine, QStringList()))) {
        // Started from a terminal or by a file manager, the program ends without a window: the
        // reason goes where such a start can still read it.
        std::fprintf(stderr, "varnoke: %s: %s\n", nativePath(first).constData(),
                     tr("no such file or folder").toLocal8Bit().constData());
        return false;
    }
    mbCommandLine = true;
    // The window stays up, but a file manager's user sees no terminal: both are told.
    for (const commandline::UnselectedItem &item : std::as_const(m_unselected)) {
        std::fprintf(stderr, "varnoke: %s: %s\n", nativePath(item.item).constData(),
                     tr("not selected, %1")
                         .arg(commandline::unselectedReason(item.why))
                         .toLocal8Bit()
                         .constData());
    }
    return true;
}

bool frmRename::selectNamedItems(QStringList items)
{
    m_unselected.clear();
    const commandline::NamedItems named = commandline::namedItems(std::move(items));
    if (!named.found)
        return false;
    FolderTreeview1->setSelectedPath(named.folder);
    // The tree's change of folder has reached the list before anything is selected.
    DoEvents();
    // A folder the list could not open leaves the tree on the folder shown before; the files of
    // that one are not what was named, so nothing is selected.
    if (!listShowsFolder(named.folder))
        return true;
    if (named.wholeFolder) {
        int KeyCode = 65;
        int Shift = vbCtrlMask;
        filFiles_KeyUp(KeyCode, Shift);
        return true;
    }
    // The items choose among the list's own entries, as the command line's rename chooses
    // among the same listing, and all rows are selected in one change.
    commandline::ItemChoice choice = commandline::chooseAmong(named, filFiles->items());
    m_unselected = std::move(choice.unselected);
    filFiles->selectItems(std::move(choice.rows));
    return true;
}

bool frmRename::listShowsFolder(const QString &folder) const
{
    QString shown = folder;
    if (shown.size() > 1 && shown.endsWith(u'/'))
        shown.chop(1);
    return filFiles->Path() == shown;
}

void frmRename::restoreOptions()
{
    // A stored value that does not fit its control is passed over; the control keeps what it
    // shows and the next value is still restored.
    ErrorSkipper skip;
    skip([&] {
        (*optDuplicate)(CInt(m_settings.GetSetting(kSettings, QStringLiteral("Duplicate"),
                                                   QStringLiteral("1"))))
            ->setValue(true);
    });
    skip([&] {
        cmbStub->setText(m_settings.GetSetting(kSettings, QStringLiteral("LastStub"), QString()));
    });
    skip([&] {
        cmbTarget->setText(m_settings.GetSetting(kSettings, QStringLiteral("Dir"), QString()));
    });
    skip([&] {
        chkMove->setValue(
            CInt(m_settings.GetSetting(kSettings, QStringLiteral("Move"), QStringLiteral("0"))));
    });
}

void frmRename::loadHistory(ComboBox &box, const QString &word, const QString &defaultValue)
{
    // The first key that is missing (or holds the default) ends the history.
    for (int n = 0; n < kHistoryReadLimit; ++n) {
        const QString value
            = m_settings.GetSetting(kSettings, word + QString::number(n), defaultValue);
        if (value == defaultValue)
            return;
        box.AddItem(value, n);
    }
}

void frmRename::Form_Unload(int &Cancel)
{
    Q_UNUSED(Cancel);
    // Whatever cannot be saved is passed over; the rest is still saved and the window closes.
    ErrorSkipper skip;
    clsSetDisabled busy;
    skip([&] { busy.setTargetForm(this); });

    // One write of the settings file for all of them, not one for each value.
    RegistryBatch batch;
    const auto save = [&](const QString &key, const auto &text) {
        skip([&] { m_settings.SaveSetting(kSettings, key, text()); });
    };
    save(QStringLiteral("CurrentDir"), [&] { return FolderTreeview1->SelectedPath(); });
    // Empty while no option has been clicked since start-up; it reads back as the default.
    save(QStringLiteral("Duplicate"), [&] { return (*optDuplicate)(0)->Tag(); });
    save(QStringLiteral("LastStub"), [&] { return cmbStub->Text(); });
    save(QStringLiteral("Dir"), [&] { return cmbTarget->Text(); });
    save(QStringLiteral("Move"), [&] { return QString::number(chkMove->Value()); });

    // Every entry, in list order; keys past the end of a list keep what they hold.
    const std::pair<ComboBox *, QString> histories[] = {
        {cmbTarget, QStringLiteral("Target")},
        {cmbStub, QStringLiteral("Stub")},
        {cmbMask, QStringLiteral("Mask")},
    };
    for (const auto &[combo, word] : histories) {
        ComboBox *const box = combo; // a lambda captures a variable, not a structured binding
        const int count = box->ListCount();
        for (int n = 0; n < count; ++n)
            save(word + QString::number(n), [&] { return box->List(n); });
    }

    skip([&] { SaveFormPosition(*this); });
    if (m_preview) {
        skip([&] { SaveFormPosition(*m_preview); });
        m_preview->close();
    }

    skip([&] {
        if (m_limiter)
            m_limiter->release();
    });
    m_limiter.reset();
}

void frmRename::clearHistory(ComboBox &box, const QString &word)
{
    // The keys of the entries listed now; any stored beyond them stay.
    ErrorSkipper skip;
    const int count = box.ListCount();
    for (int n = 0; n < count; ++n)
        skip([&] { m_settings.DeleteSetting(kSettings, word + QString::number(n)); });
    skip([&] { box.Clear(); });
}

void frmRename::mnuFileClearNameHistory_Click()
{
    clearHistory(*cmbStub, QStringLiteral("Stub"));
}

void frmRename::mnuFileClearDirectoryHistory_Click()
{
    clearHistory(*cmbTarget, QStringLiteral("Target"));
}

void frmRename::mnuHelpAbout_Click()
{
    frmAbout about(this);
    about.exec();
}

void frmRename::closeEvent(QCloseEvent *event)
{
    if (m_unloaded) {
        event->accept();
        return;
    }
    if (batchRunning()) {
        // Closed while a batch or an undo runs: it stops before its next file, and the window
        // closes when it has ended.
        m_runner->cancel();
        m_closeAfterBatch = true;
        event->ignore();
        return;
    }
    int Cancel = 0;
    Form_Unload(Cancel);
    if (Cancel != 0) {
        event->ignore();
        return;
    }
    m_unloaded = true;
    event->accept();
}

// ---- Layout ----

void frmRename::Form_Resize()
{
    // The layout works in the design's twips; the window's scale converts both ways.
    const double s = m_designScale;
    const QWidget *client = centralWidget();
    const std::optional<layout::PanelAndList> moves = layout::panelAndListMoves(
        {WindowState(), designTwips(client->width(), s), designTwips(client->height(), s),
         designTwips(fraControls->width(), s), designTwips(fraControls->height(), s),
         designTwips(filFiles->width(), s)});
    if (!moves)
        return;
    fraControls->move(designPixels(moves->panelLeft, s), designPixels(moves->panelTop, s));
    filFiles->setGeometry(layout::pixelRect(moves->list, s));
    FolderTreeview1->setGeometry(layout::pixelRect(
        layout::treeMove(designTwips(client->width(), s), designTwips(filFiles->width(), s),
                         designTwips(filFiles->height(), s)),
        s));
}

bool frmRename::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == centralWidget() && event->type() == QEvent::Resize)
        Form_Resize();
    // Right after a batch or an undo, Ctrl+Z in a field is the batch's undo: the user typed the
    // name, pressed Enter and wants it back. Once the field is edited again, its own undo has
    // the key until the next batch.
    if (event->type() == QEvent::ShortcutOverride && m_undoKeyUndoesBatch
        && mnuFileUndo->isEnabled() && static_cast<QKeyEvent *>(event)->matches(QKeySequence::Undo)
        && textField(watched) && !m_editedSinceBatch.contains(textField(watched))) {
        // Not taken by the field: the menu's shortcut gets the key.
        event->ignore();
        return true;
    }
    // A text field takes a drop of files as their addresses in text, and as a move; the files
    // dropped anywhere on the window are selected instead. Text dropped on a field stays its own.
    const QEvent::Type type = event->type();
    if ((type == QEvent::DragEnter || type == QEvent::DragMove || type == QEvent::Drop)
        && qobject_cast<QLineEdit *>(watched)
        && !droppedItems(static_cast<QDropEvent *>(event)->mimeData()).isEmpty()) {
        if (type == QEvent::Drop)
            dropEvent(static_cast<QDropEvent *>(event));
        else
            dragMoveEvent(static_cast<QDragMoveEvent *>(event));
        return true;
    }
    return QMainWindow::eventFilter(watched, event);
}

void frmRename::changeEvent(QEvent *event)
{
    QMainWindow::changeEvent(event);
    // Restoring a minimized window lays it out again, also when its size did not change.
    if (event->type() == QEvent::WindowStateChange)
        Form_Resize();
}

void frmRename::dragEnterEvent(QDragEnterEvent *event)
{
    dragMoveEvent(event);
}

void frmRename::dragMoveEvent(QDragMoveEvent *event)
{
    acceptDrop(event);
}

QStringList frmRename::acceptDrop(QDropEvent *event)
{
    // Nothing is taken while a batch runs.
    const Qt::DropAction action = referenceAction(event->possibleActions());
    QStringList items = batchRunning() || action == Qt::IgnoreAction
        ? QStringList()
        : droppedItems(event->mimeData());
    if (items.isEmpty()) {
        event->ignore();
        return items;
    }
    event->setDropAction(action);
    event->accept();
    return items;
}

void frmRename::dropEvent(QDropEvent *event)
{
    const QStringList items = acceptDrop(event);
    if (items.isEmpty())
        return;
    clsSetDisabled busy;
    busy.setTargetForm(this);
    // Unlike a start on the command line, the window stays open after the next batch; an item
    // that is gone by now selects nothing.
    if (!selectNamedItems(items))
        Beep();
}

void frmRename::keyPressEvent(QKeyEvent *event)
{
    // Keys that no control took: Enter presses the default button, Esc the cancel button.
    const Qt::KeyboardModifiers modifiers = event->modifiers() & ~Qt::KeypadModifier;
    if (modifiers == Qt::NoModifier) {
        QPushButton *button = nullptr;
        if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter)
            button = cmdRename;
        else if (event->key() == Qt::Key_Escape)
            button = cmdClose;
        if (button) {
            if (button->isEnabled() && button->isVisible())
                button->click();
            event->accept();
            return;
        }
    }
    QMainWindow::keyPressEvent(event);
}

// ---- The batch ----

auto frmRename::holdBusyUntilEnd()
{
    // The window is busy until the end of the batch or the undo has been shown: on return from
    // the handler, unless the job goes on from the event loop (its end lets go then).
    m_batchBusy = std::make_unique<clsSetDisabled>();
    return qScopeGuard([this] {
        if (!m_runner->isRunning())
            m_batchBusy.reset();
    });
}

void frmRename::cmdRename_Click()
{
    // A batch or an undo runs: the window takes no click until it has ended.
    if (batchRunning())
        return;
    const auto release = holdBusyUntilEnd();
    try {
        m_batchBusy->setTargetForm(this);

        if (Trim(cmbStub->Text()).isEmpty()) {
            MsgBox(tr("You haven't specified a new name for the files."), vbOKOnly | vbExclamation,
                   tr("No name specified."));
            return;
        }

        // Every click starts again from the field; the number reached is not written back.
        const qint32 lNumber = CLng(txtNext->Text());

        // List indexes are 32-bit: a folder of more than 32,767 files is an ordinary list. The
        // window takes no input until the batch ends, so the options, the folder and the names
        // cannot change between files: they are read once here for every file, and the
        // selected entries, in list order, are the files of the batch.
        RenameRequest request;
        {
            const qint32 last = filFiles->ListCount() - 1;
            QList<qint32> selected = filFiles->selectedIndexes32();
            selected.removeIf([last](qint32 i) { return i > last; });
            request.names = namesAt(*filFiles, selected);
        }
        request.folder = filFiles->Path();
        request.firstNumber = lNumber;
        request.settings = currentSettings();

        // The report keeps the outcomes worth telling; the preview shows the plan of the files
        // as they are after the batch, not its file-by-file outcome.
        const FileResult journaled = m_runner->prepare(request);
        if (!journaled.ok() && !renameWithoutUndo(journaled)) {
            // Nothing was touched, and the window stays as it was: also one that would have
            // ended after this batch.
            m_runner->drop();
            if (std::exchange(m_closeAfterBatch, false))
                close();
            return;
        }
        m_runner->start();
    } catch (...) {
        m_runner->drop();
        ReportError(tr("Error in function cmdRename_Click()."), false);
    }
}

void frmRename::batchEnded(const BatchReport &report)
{
    try {
        hideProgress();
        // A window that ends after this batch has no use for its folder read again: at 100,000
        // files that reading would be a tenth of the time from Enter to the program's end.
        const bool closing = mbCommandLine || std::exchange(m_closeAfterBatch, false);
        if (!closing)
            filFiles->Refresh();
        // What the batch did stays in view until the next change. The preview shows it above the
        // plan of the files as they are now, which is worked out first.
        m_planTimer.stop();
        if (!closing && m_preview && m_preview->isVisible())
            showPlan();
        showResult(report);
        // A batch with its plan in the journal is the one to undo now.
        if (report.journaled)
            mnuFileUndo->setEnabled(true);
        // The histories take the names used while the batch still counts as running: choosing
        // their entries is the program's change, not the user's, and leaves the result in view.
        m_inBatchEnd = true;
        history::moveToTop(*cmbTarget);
        history::moveToTop(*cmbStub);
        history::moveToTop(*cmbMask);
        m_inBatchEnd = false;
        keyUndoesBatch();
        m_batchBusy.reset();
        if (!report.failure.isEmpty())
            ReportError(tr("Error in function cmdRename_Click()."), false);
        if (closing)
            close();
    } catch (...) {
        m_inBatchEnd = false;
        m_batchBusy.reset();
        ReportError(tr("Error in function cmdRename_Click()."), false);
    }
}

bool frmRename::renameWithoutUndo(const FileResult &journaled)
{
    // Asked before the first file is touched: the user decides whether a batch that could not
    // be taken back is worth doing. Cancel is the default, so that Enter pressed on without
    // reading keeps every name.
    const QString prompt
        = tr("The journal in %1 could not be written: %2.\n\n"
             "Renamed now, the files cannot be put back with Undo afterwards. OK renames them "
             "without undo; Cancel leaves every file as it is.")
              .arg(displayName(m_journal->directory()), journaled.message());
    return MsgBox(prompt, vbOKCancel | vbExclamation | vbDefaultButton2, tr("Rename without undo?"))
        == vbOK;
}

void frmRename::showProgress(qsizetype total)
{
    // A job that takes a while shows how far it is, and the Cancel button (or Esc) stops it
    // before its next file; every other input stays blocked.
    const QLocale locale = QLocale::system();
    // Room for the longest count, so that the line does not jump as the count grows.
    const QString widest = tr("%1 of %Ln files", nullptr, int(total)).arg(locale.toString(total));
    lblProgress->setMinimumWidth(lblProgress->fontMetrics().horizontalAdvance(widest) + 4);
    barProgress->setRange(0, int(std::min<qsizetype>(total, INT_MAX)));
    cmdCancel->setEnabled(true);
    setFormCancelButton(this, cmdCancel);
    fraProgress->show();
}

void frmRename::updateProgress(qsizetype done, qsizetype total)
{
    const QLocale locale = QLocale::system();
    lblProgress->setText(tr("%1 of %Ln files", nullptr, int(total)).arg(locale.toString(done)));
    barProgress->setValue(int(std::min<qsizetype>(done, INT_MAX)));
}

void frmRename::hideProgress()
{
    setFormCancelButton(this, nullptr);
    fraProgress->hide();
}

bool frmRename::batchRunning() const
{
    return m_runner->isRunning() || m_inBatchEnd;
}

void frmRename::planLater()
{
    if (!batchRunning() && !m_planTimer.isActive())
        m_planTimer.start();
}

void frmRename::showPlan()
{
    m_planTimer.stop();
    if (batchRunning())
        return;
    try {
        const QStringList names = namesAt(*filFiles, filFiles->selectedIndexes32());
        // Where every new name is free, the line's names and the preview's rows follow from the
        // numbers. Otherwise the batch is played through for the preview, and for the line where
        // that costs little: a play-through reads the whole folder again and holds a copy of
        // it, which for a big folder costs more time and memory than a line is worth while
        // typing.
        const bool previewShown = m_preview && m_preview->isVisible();
        constexpr qsizetype kPlannedForTheLine = 10000;
        const RenameSettings settings = currentSettings();
        const NumberPadding padding = numberPadding(settings);
        QList<RenameOutcome> plan;
        std::optional<FreeSeries> free;
        const bool named = !names.isEmpty() && !Trim(cmbStub->Text()).isEmpty();
        const qint32 firstNumber = named ? CLng(txtNext->Text()) : 0;
        if (named)
            free = freeSeries(settings, filFiles->Path(), names, firstNumber,
                              platform::programIndex());
        if (named && !free
            && (previewShown
                || (names.size() <= kPlannedForTheLine
                    && filFiles->ListCount() <= 4 * kPlannedForTheLine))) {
            // The rows shown go before the next play-through is made, so that the program never
            // holds both (16 MB each at 100,000 files); nothing is painted in between.
            if (previewShown)
                m_preview->model()->clear();
            plan = RenameEngine::plan(settings, filFiles->Path(), names, firstNumber);
        }
        QString first;
        QString last;
        if (free) {
            first = free->firstNewName;
            last = free->lastNewName;
        }
        for (const RenameOutcome &step : std::as_const(plan)) {
            if (step.newName.isEmpty())
                continue;
            if (first.isEmpty())
                first = step.newName;
            last = step.newName;
        }
        QString line = selectionLine(names.size(), filFiles->ListCount(), first, last);
        // What the command line or a drop named and could not select stays in the line as long
        // as the list shows what it was chosen from.
        if (!m_unselected.isEmpty())
            line += QStringLiteral(" - ") + commandline::unselectedNote(m_unselected);
        QString tip = commandline::unselectedDetails(m_unselected);
        // Numbers that outgrow their digits are told where the line has room for it, and in
        // its tooltip always.
        if (const QString outgrown
            = numbersOutgrownText(free ? free->counts : planCounts(plan, padding));
            !outgrown.isEmpty()) {
            const QString longer = line + QStringLiteral(" - ") + outgrown;
            if (lblStatus->fontMetrics().horizontalAdvance(longer)
                <= lblStatus->contentsRect().width())
                line = longer;
            tip = tip.isEmpty() ? outgrown : tip + u'\n' + outgrown;
        }
        lblStatus->setText(line);
        lblStatus->setToolTip(tip);
        if (previewShown) {
            const QString target = chkMove->Value() != 0 ? cmbTarget->Text() : QString();
            m_preview->model()->setPadding(padding);
            if (free)
                m_preview->setSeries(names, *free, target);
            else
                m_preview->setPlan(names, plan, target);
        }
    } catch (...) {
        // A number that cannot be read leaves the line and the preview as they were.
    }
}

void frmRename::showResult(const BatchReport &batch)
{
    const QStringList &done = batch.toldNames;
    const QString folderShown = batch.request.settings.moveTo.value_or(QString());
    QString after;
    if (batch.cancelled()) {
        const qsizetype left = batch.total - batch.done;
        after += left == 1 ? tr(" - cancelled, %Ln left as it was", nullptr, int(left))
                           : tr(" - cancelled, %Ln left as they were", nullptr, int(left));
    }
    if (!batch.journalTrouble.isEmpty())
        after += tr(" - no undo for it: the journal could not be written (%1)")
                     .arg(batch.journalTrouble);
    const QString line = resultLine(batch.outcomes, batch.plainRenamed, folderShown) + after;
    lblStatus->setText(line);
    // A target folder too long for the line gives way in its middle, as in the preview, so that
    // what follows it stays in view; the whole line is in the desktop message and on stderr.
    const QFontMetrics metrics = lblStatus->fontMetrics();
    const int excess = metrics.horizontalAdvance(line) - lblStatus->contentsRect().width();
    if (excess > 0 && line.contains(displayName(folderShown))) {
        const QString folder = displayName(folderShown);
        const int room = std::max(metrics.horizontalAdvance(folder) - excess,
                                  metrics.horizontalAdvance(QStringLiteral("/.../")));
        lblStatus->setText(resultLine(batch.outcomes, batch.plainRenamed,
                                      metrics.elidedText(folder, Qt::ElideMiddle, room))
                           + after);
    }
    const QString details = resultDetails(done, batch.outcomes);
    lblStatus->setToolTip(details);
    if (m_preview && m_preview->isVisible())
        m_preview->showDone(line, details);
    if (!mbCommandLine)
        return;
    // The window ends after this batch: what went wrong is told where it can still be read.
    const bool replaced = std::any_of(batch.outcomes.cbegin(), batch.outcomes.cend(),
                                      [](const RenameOutcome &o) { return !o.replaced.isEmpty(); });
    const bool wrong
        = !details.isEmpty() || replaced || batch.cancelled() || !batch.journalTrouble.isEmpty();
    if (wrong) {
        const QString text = line + (details.isEmpty() ? QString() : u'\n' + details);
        std::fprintf(stderr, "varnoke: %s\n", text.toLocal8Bit().constData());
    }
    const QString summary = tr("Varnoke: %1").arg(line);
    // Once the window is gone, the message is the only way back to the batch that is at hand:
    // where the service shows buttons, a batch that went well is told too, with Undo on it. The
    // program waits for the answer, so not where a terminal waits for the program: there the
    // prompt comes back at once, and `varnoke --undo` is at hand.
    const bool fromTerminal = ::isatty(STDIN_FILENO) != 0 || ::isatty(STDOUT_FILENO) != 0
        || ::isatty(STDERR_FILENO) != 0;
    if (batch.journaled && batch.changedAny() && !fromTerminal
        && offerUndo(
            summary, details,
            {m_journal->directory(), m_journal->lastBatch(), QCoreApplication::applicationPid()}))
        return;
    if (wrong)
        notifyDesktop(summary, details);
}

void frmRename::keyUndoesBatch()
{
    m_undoKeyUndoesBatch = true;
    m_editedSinceBatch.clear();
}

void frmRename::updateUndo(const QList<JournalBatch> &listed)
{
    bool undoable = false;
    for (const JournalBatch &batch : listed) {
        if (!batch.undone && batch.state != JournalBatch::State::Running) {
            undoable = true;
            break;
        }
    }
    mnuFileUndo->setEnabled(undoable);
}

void frmRename::showUndoReport(const UndoReport &report, const JournalBatch &batch,
                               const FileResult &recorded)
{
    const UndoSummary summary = undoSummary(report, batch, recorded);
    lblStatus->setText(summary.line);
    lblStatus->setToolTip(summary.details);
}

void frmRename::mnuFileUndo_Click()
{
    if (batchRunning())
        return;
    const auto release = holdBusyUntilEnd();
    try {
        m_batchBusy->setTargetForm(this);
        if (!m_runner->startUndo()) {
            if (!m_journal->refusal().isEmpty())
                MsgBox(tr("Nothing was undone: %1.").arg(m_journal->refusal()),
                       vbOKOnly | vbExclamation, tr("Undo Last Batch"));
            // What is listed has nothing left to undo, marked so or not.
            mnuFileUndo->setEnabled(false);
        }
    } catch (...) {
        ReportError(tr("Error in function mnuFileUndo_Click()."), false);
    }
}

void frmRename::undoEnded(const UndoOutcome &outcome)
{
    try {
        hideProgress();
        if (outcome.run.batch) {
            if (!m_startingUp)
                filFiles->Refresh();
            m_planTimer.stop();
            // The preview, as after a batch: what the undo did above what a batch would do now.
            const bool previewShown = !m_startingUp && m_preview && m_preview->isVisible();
            if (previewShown)
                showPlan();
            showUndoReport(outcome.run.report, *outcome.run.batch, outcome.run.recorded);
            if (previewShown) {
                const UndoSummary summary
                    = undoSummary(outcome.run.report, *outcome.run.batch, outcome.run.recorded);
                m_preview->showDone(summary.line, summary.details);
            }
            updateUndo(outcome.run.listed);
            if (!m_startingUp)
                keyUndoesBatch();
        }
        m_batchBusy.reset();
        if (!outcome.failure.isEmpty())
            ReportError(tr("Error in function mnuFileUndo_Click()."), false);
        if (std::exchange(m_closeAfterBatch, false))
            close();
    } catch (...) {
        m_batchBusy.reset();
        ReportError(tr("Error in function mnuFileUndo_Click()."), false);
    }
}

bool frmRename::offerInterruptedUndo(const QList<JournalBatch> &listed)
{
    try {
        const std::optional<JournalBatch> batch = m_journal->interruptedBatch(listed);
        if (!batch) {
            // A journal that is not the user's own is neither offered nor silently passed over.
            if (!m_journal->refusal().isEmpty())
                lblStatus->setText(tr("No undo: %1.").arg(m_journal->refusal()));
            return false;
        }
        const QLocale locale = QLocale::system();
        const QString prompt = tr("The last rename was interrupted after %1 of %Ln files.\n\n"
                                  "Undo the files renamed so far? No keeps them as they are.",
                                  nullptr, static_cast<int>(batch->planned))
                                   .arg(locale.toString(renamedSoFar(*batch)));
        if (MsgBox(prompt, vbYesNo | vbQuestion, tr("Interrupted rename")) == vbYes) {
            // Before the window is shown and its folder listed: run to its end right away.
            m_runner->setQuietTime(-1);
            m_startingUp = true;
            m_runner->startUndo(*batch);
            m_startingUp = false;
            m_runner->setQuietTime(kQuietMs);
        } else {
            // Kept as it stands: a file the kill caught under a passing name still gets its
            // old one back.
            settleLeftovers(*batch);
            m_journal->markKept(*batch);
        }
        return true;
    } catch (...) {
        // The journal never stops the program.
    }
    return false;
}

void frmRename::mnuViewPreview_Click()
{
    if (!m_preview) {
        // A window of its own beside this one, which goes when this one goes.
        m_preview = std::make_unique<frmPreview>(this);
        m_preview->setWindowFlag(Qt::Window);
        // Where the user left it, while that place is wholly on a screen; else beside this
        // window, and never over its Rename and Exit.
        RestoreFormPosition(*m_preview);
        if (!StoredFormPositionOnScreen(*m_preview)) {
            // The first time, a window in the middle of the screen makes room beside it, so
            // that the names are not cut to fit a narrow strip.
            if (WindowState() == layout::vbNormal) {
                if (const std::optional<QPoint> moved
                    = mainWindowMakingRoom(m_preview->roomBeside(*this, *fraControls)))
                    move(*moved);
            }
            m_preview->placeBeside(*this, *fraControls);
        }
    }
    m_preview->show();
    m_preview->raise();
    m_preview->activateWindow();
    showPlan();
}

void frmRename::subRename(qint32 piIndex, qint32 &plNumber)
{
    clsSetDisabled busy;
    busy.setTargetForm(this);
    try {
        // A running batch's files are its own.
        if (m_runner->isRunning())
            return;
        // The names are the list's, so they are looked up in the folder the list shows. The tree
        // selects that same folder (every change of its selection is passed on to the list);
        // should it ever lose its selection, its empty path would put these names at the root.
        m_runner->renameOne(currentSettings(), filFiles->Path(), filFiles->List(piIndex), plNumber);
    } catch (const std::exception &) {
        // A file that cannot be renamed is left as it is.
    }
}

RenameSettings frmRename::currentSettings() const
{
    return settingsFromControls(chkMove->Value(), cmbTarget->Text(), cmbStub->Text(),
                                chkEnable->Value(), txtDigits->Text(), selectedDuplicate(),
                                txtIncrement->Text());
}

int frmRename::selectedDuplicate() const
{
    for (int index = optDuplicate->LBound(); index <= optDuplicate->UBound(); ++index) {
        if ((*optDuplicate)(index)->Value())
            return index;
    }
    return -1;
}

// ---- Numbering and duplicate options ----

void frmRename::optDuplicate_Click(int Index)
{
    (*optDuplicate)(0)->setTag(QString::number(Index));
}

void frmRename::udnNext_Change(qint32 &Increment)
{
    stepField(txtNext, Increment);
}

void frmRename::udnIncrement_Change(qint32 &Increment)
{
    stepField(txtIncrement, Increment);
}

void frmRename::udnDigits_Change(qint32 &Increment)
{
    stepField(txtDigits, Increment);
}

// ---- The file and folder pane ----

void frmRename::FolderTreeview1_FolderChange(const QString &FolderPath)
{
    ErrorSkipper skip;
    clsSetDisabled busy;
    skip([&] { busy.setTargetForm(this); });
    skip([&] { filFiles->setPath(FolderPath); });
    if (skip.failed()) {
        // The list still shows the folder before; the tree goes back to it.
        Beep();
        skip([&] { FolderTreeview1->setSelectedPath(filFiles->Path()); });
    }
}

void frmRename::filFiles_KeyUp(int &KeyCode, int &Shift)
{
    ErrorSkipper skip;
    clsSetDisabled busy;
    skip([&] { busy.setTargetForm(this); });
    // Ctrl alone with A; Ctrl+Shift+A and Ctrl+Alt+A are other keys.
    if (Shift == vbCtrlMask && KeyCode == 65) {
        CpxListExtras extras;
        skip([&] { extras.Init(filFiles); });
        skip([&] { extras.SelectAll(); });
        KeyCode = 0;
    }
}

void frmRename::filFiles_DblClick()
{
    try {
        intfunShellOpen(joinPath(filFiles->Path(), filFiles->FileName()));
    } catch (...) {
        ReportError(tr("Error in function filFiles_DblClick()."), false);
    }
}

void frmRename::cmbMask_Change()
{
    clsSetDisabled busy;
    busy.setTargetForm(this);
    try {
        // An empty box shows every file; anything else is the pattern exactly as typed.
        const QString mask = cmbMask->Text();
        filFiles->setPattern(mask.isEmpty() ? QStringLiteral("*.*") : mask);
    } catch (...) {
        ReportError(tr("The mask specified is invalid. This is usually because it "
                       "contains invalid characters such as /."),
                    false);
    }
}

void frmRename::cmbMask_Click()
{
    cmbMask_Change();
}

void frmRename::chkMove_Click()
{
    clsSetDisabled busy;
    busy.setTargetForm(this);
    // Ticked and grey both mean moving.
    cmdBrowse->setEnabled(chkMove->Value() != CheckBox::vbUnchecked);
    cmbTarget->setEnabled(chkMove->Value() != CheckBox::vbUnchecked);
}

void frmRename::cmdBrowse_Click()
{
    // The window stays busy while the dialog is open; the dialog writes the folder chosen into
    // the target box itself.
    clsSetDisabled busy;
    busy.setTargetForm(this);
    frmBrowse browse(this, cmbTarget, FolderTreeview1->SelectedPath());
    browse.exec();
}

void frmRename::cmdClose_Click()
{
    close();
}
