#pragma once

#include "platform/forms/checkbox.h"
#include "platform/forms/combobox.h"
#include "platform/forms/filelistbox.h"
#include "platform/forms/foldertreeview.h"
#include "platform/forms/optionbuttonarray.h"
#include "platform/forms/textbox.h"
#include "platform/forms/updown.h"

#include <QAction>
#include <QGroupBox>
#include <QLabel>
#include <QMenu>
#include <QProgressBar>
#include <QPushButton>
#include <QTest>
#include <QWidget>

#include <stdexcept>
#include <string>

// The main window's controls as a user's tools find them: by the object name each carries (its
// design name) and its type, never through members of the window.

// A control the window does not have under that name and type, or has more than once.
struct MissingControl : std::runtime_error
{
    using std::runtime_error::runtime_error;
};

// The one child of `window` of type T named `name`. When there is none, or more than one, the
// running test fails there, naming the control and the line that asked for it, and the test
// ends by MissingControl (as a benchmark does): nothing can go on without the control, and a
// null pointer would only crash further on. `file` and `line` are the caller's.
template<class T>
T *control(const QWidget &window, const char *name, const char *file = __builtin_FILE(),
           int line = __builtin_LINE())
{
    const QList<T *> found = window.findChildren<T *>(QLatin1String(name));
    if (found.size() == 1)
        return found.front();
    const std::string why = std::string("the window has ")
        + (found.isEmpty() ? "no control " : "more than one control ") + '"' + name + "\" of type "
        + T::staticMetaObject.className();
    if (QTest::currentTestFunction())
        QTest::qFail(why.c_str(), file, line);
    throw MissingControl(why);
}

// A control's name and type, called on a window to find it there: `cmbStub(window)`.
template<class T>
struct ControlName
{
    const char *name;

    T *operator()(const QWidget &window, const char *file = __builtin_FILE(),
                  int line = __builtin_LINE()) const
    {
        return control<T>(window, name, file, line);
    }
};

// The main window's controls and menus, in the order of the design.
inline constexpr ControlName<platform::FolderTreeview> FolderTreeview1{"FolderTreeview1"};
inline constexpr ControlName<platform::FileListBox> filFiles{"filFiles"};
inline constexpr ControlName<QWidget> fraControls{"fraControls"};
inline constexpr ControlName<QLabel> Label1{"Label1"};
inline constexpr ControlName<platform::ComboBox> cmbStub{"cmbStub"};
inline constexpr ControlName<QLabel> Label2{"Label2"};
inline constexpr ControlName<platform::TextBox> txtNext{"txtNext"};
inline constexpr ControlName<platform::UpDown> udnNext{"udnNext"};
inline constexpr ControlName<QLabel> Label3{"Label3"};
inline constexpr ControlName<platform::TextBox> txtIncrement{"txtIncrement"};
inline constexpr ControlName<platform::UpDown> udnIncrement{"udnIncrement"};
inline constexpr ControlName<QLabel> Label4{"Label4"};
inline constexpr ControlName<platform::ComboBox> cmbMask{"cmbMask"};
inline constexpr ControlName<QGroupBox> Frame4{"Frame4"};
inline constexpr ControlName<QWidget> Picture2{"Picture2"};
inline constexpr ControlName<platform::OptionButtonArray> optDuplicate{"optDuplicate"};
inline constexpr ControlName<QGroupBox> Frame3{"Frame3"};
inline constexpr ControlName<platform::CheckBox> chkEnable{"chkEnable"};
inline constexpr ControlName<platform::TextBox> txtDigits{"txtDigits"};
inline constexpr ControlName<platform::UpDown> udnDigits{"udnDigits"};
inline constexpr ControlName<QPushButton> cmdRename{"cmdRename"};
inline constexpr ControlName<QPushButton> cmdClose{"cmdClose"};
inline constexpr ControlName<platform::CheckBox> chkMove{"chkMove"};
inline constexpr ControlName<platform::ComboBox> cmbTarget{"cmbTarget"};
inline constexpr ControlName<QPushButton> cmdBrowse{"cmdBrowse"};

inline constexpr ControlName<QMenu> mnuFile{"mnuFile"};
inline constexpr ControlName<QAction> mnuFileUndo{"mnuFileUndo"};
inline constexpr ControlName<QAction> mnuFileUndoSep{"mnuFileUndoSep"};
inline constexpr ControlName<QAction> mnuFileClearNameHistory{"mnuFileClearNameHistory"};
inline constexpr ControlName<QAction> mnuFileClearDirectoryHistory{"mnuFileClearDirectoryHistory"};
inline constexpr ControlName<QAction> mnuFileSep{"mnuFileSep"};
inline constexpr ControlName<QAction> mnuFileExit{"mnuFileExit"};
inline constexpr ControlName<QMenu> mnuView{"mnuView"};
inline constexpr ControlName<QAction> mnuViewPreview{"mnuViewPreview"};
inline constexpr ControlName<QMenu> mnuHelp{"mnuHelp"};
inline constexpr ControlName<QAction> mnuHelpAbout{"mnuHelpAbout"};

// Beside the design: the status line and the progress of a long batch.
inline constexpr ControlName<QLabel> lblStatus{"lblStatus"};
inline constexpr ControlName<QWidget> fraProgress{"fraProgress"};
inline constexpr ControlName<QLabel> lblProgress{"lblProgress"};
inline constexpr ControlName<QProgressBar> barProgress{"barProgress"};
inline constexpr ControlName<QPushButton> cmdCancel{"cmdCancel"};
