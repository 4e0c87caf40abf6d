#pragma once

#include <QList>
#include <QString>

#include <functional>

// The runtime's message box: a modal box whose buttons, icon and default button come from the
// style bits, answering which button was pressed.
namespace platform {

// Buttons (the low four bits).
constexpr int vbOKOnly = 0;
constexpr int vbOKCancel = 1;
constexpr int vbAbortRetryIgnore = 2;
constexpr int vbYesNoCancel = 3;
constexpr int vbYesNo = 4;
constexpr int vbRetryCancel = 5;
// Icon.
constexpr int vbCritical = 16;
constexpr int vbQuestion = 32;
constexpr int vbExclamation = 48;
constexpr int vbInformation = 64;
// Default button.
constexpr int vbDefaultButton1 = 0;
constexpr int vbDefaultButton2 = 256;
constexpr int vbDefaultButton3 = 512;
constexpr int vbDefaultButton4 = 768;
// Modality and the rest: every box is modal to the application; the help button has no help
// to show and is left out.
constexpr int vbApplicationModal = 0;
constexpr int vbSystemModal = 4096;
constexpr int vbMsgBoxHelpButton = 16384;
constexpr int vbMsgBoxSetForeground = 65536;
constexpr int vbMsgBoxRight = 524288;
constexpr int vbMsgBoxRtlReading = 1048576;

// Answers.
constexpr int vbOK = 1;
constexpr int vbCancel = 2;
constexpr int vbAbort = 3;
constexpr int vbRetry = 4;
constexpr int vbIgnore = 5;
constexpr int vbYes = 6;
constexpr int vbNo = 7;

// The answers of the style's buttons in the order the style names them (an unknown button set
// is OK alone); the box lays them out in the desktop's order.
QList<int> msgBoxAnswers(int buttons);
// The answer of the style's default button (the first when the style names one it lacks).
int msgBoxDefaultAnswer(int buttons);

// Shows the box and waits until it is closed. An empty title is the program's title. Line
// breaks may be CR LF. Without a widget application the text goes to the log and the default
// button's answer comes back.
int MsgBox(const QString &prompt, int buttons = vbOKOnly, const QString &title = QString());

// Replaces the box: while a handler is set, MsgBox hands it the prompt, the style and the title
// as it would be shown, and returns its answer. An empty handler brings the box back. Returns
// the handler it replaced.
using MsgBoxHandler = std::function<int(const QString &prompt, int buttons, const QString &title)>;
MsgBoxHandler setMsgBoxHandler(MsgBoxHandler handler);

} // namespace platform
