#include "platform/forms/msgbox.h"

#include "platform/forms/apptitle.h"

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>

#include <utility>

namespace platform {

namespace {

MsgBoxHandler &currentHandler()
{
    static MsgBoxHandler handler;
    return handler;
}

QMessageBox::StandardButton standardButton(int answer)
{
    switch (answer) {
    case vbOK:
        return QMessageBox::Ok;
    case vbCancel:
        return QMessageBox::Cancel;
    case vbAbort:
        return QMessageBox::Abort;
    case vbRetry:
        return QMessageBox::Retry;
    case vbIgnore:
        return QMessageBox::Ignore;
    case vbYes:
        return QMessageBox::Yes;
    case vbNo:
        return QMessageBox::No;
    default:
        return QMessageBox::NoButton;
    }
}

QMessageBox::Icon icon(int buttons)
{
    switch (buttons & 0x70) {
    case vbCritical:
        return QMessageBox::Critical;
    case vbQuestion:
        return QMessageBox::Question;
    case vbExclamation:
        return QMessageBox::Warning;
    case vbInformation:
        return QMessageBox::Information;
    default:
        return QMessageBox::NoIcon;
    }
}

int showBox(const QString &prompt, int buttons, const QString &title)
{
    if (!qobject_cast<QApplication *>(QCoreApplication::instance())) {
        qWarning("%s: %s", qUtf8Printable(title), qUtf8Printable(prompt));
        return msgBoxDefaultAnswer(buttons);
    }
    QString text = prompt;
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    text.replace(u'\r', u'\n');

    QMessageBox box(icon(buttons), title, text, QMessageBox::NoButton,
                    QApplication::activeWindow());
    box.setTextFormat(Qt::PlainText); // a path or an error text is never markup
    box.setWindowModality(Qt::ApplicationModal);
    if (buttons & vbMsgBoxRtlReading)
        box.setLayoutDirection(Qt::RightToLeft);

    const QList<int> answers = msgBoxAnswers(buttons);
    QList<std::pair<QAbstractButton *, int>> pressed;
    for (int answer : answers) {
        QPushButton *button = box.addButton(standardButton(answer));
        pressed.append({button, answer});
        if (answer == msgBoxDefaultAnswer(buttons))
            box.setDefaultButton(button);
        // Escape answers Cancel where there is one, and OK in a box of OK alone.
        if (answer == vbCancel || answers.size() == 1)
            box.setEscapeButton(button);
    }
    if (buttons & vbMsgBoxSetForeground) {
        box.show();
        box.raise();
        box.activateWindow();
    }
    box.exec();

    const QAbstractButton *clicked = box.clickedButton();
    for (const auto &[button, answer] : pressed) {
        if (button == clicked)
            return answer;
    }
    return answers.contains(vbCancel) ? vbCancel : answers.first();
}

} // namespace

QList<int> msgBoxAnswers(int buttons)
{
    switch (buttons & 0xF) {
    case vbOKCancel:
        return {vbOK, vbCancel};
    case vbAbortRetryIgnore:
        return {vbAbort, vbRetry, vbIgnore};
    case vbYesNoCancel:
        return {vbYes, vbNo, vbCancel};
    case vbYesNo:
        return {vbYes, vbNo};
    case vbRetryCancel:
        return {vbRetry, vbCancel};
    default:
        return {vbOK};
    }
}

int msgBoxDefaultAnswer(int buttons)
{
    const QList<int> answers = msgBoxAnswers(buttons);
    const int index = (buttons & 0xF00) >> 8;
    return index < answers.size() ? answers[index] : answers.first();
}

int MsgBox(const QString &prompt, int buttons, const QString &title)
{
    const QString shownTitle = title.isEmpty() ? AppTitle() : title;
    // A copy, so that a handler may replace itself while it runs.
    if (const MsgBoxHandler handler = currentHandler())
        return handler(prompt, buttons, shownTitle);
    return showBox(prompt, buttons, shownTitle);
}

MsgBoxHandler setMsgBoxHandler(MsgBoxHandler handler)
{
    return std::exchange(currentHandler(), std::move(handler));
}

} // namespace platform
