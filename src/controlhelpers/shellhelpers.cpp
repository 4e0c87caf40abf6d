#include "controlhelpers/shellhelpers.h"

#include "platform/forms/listcontrol.h"
#include "platform/forms/sendmessage.h"
#include "platform/shell/shellexecute.h"

#include <QComboBox>

#include <limits>

using namespace platform;

qint32 lngfunSetListIndex(QWidget *pctlList, const QString &psText, bool pbSelect)
{
    try {
        if (qobject_cast<QComboBox *>(pctlList))
            return SendMessageA(pctlList, pbSelect ? CB_SELECTSTRING : CB_FINDSTRING, -1, psText);
        // Anything else is asked as a list box; a control that is none has no items to find.
        if (qobject_cast<ListControl *>(pctlList))
            return SendMessageA(pctlList, pbSelect ? LB_SELECTSTRING : LB_FINDSTRING, -1, psText);
    } catch (...) { }
    return -1;
}

qint16 intfunShellOpen(const QString &psFile)
{
    const qint32 result
        = ShellExecuteA(QStringLiteral("Open"), psFile, QString(), QString(), SW_SHOWNORMAL);
    // Results are small codes or a start marker; a value beyond 16 bits still means started.
    return result > std::numeric_limits<qint16>::max() ? std::numeric_limits<qint16>::max()
                                                       : qint16(result);
}

void subShellExecute(const QString &psOperation, const QVariant &pvFile,
                     const QVariant &pvParameters, const QVariant &pvDirectory, qint32 plShowCmd,
                     bool pbOpenWith)
{
    const QString file = pvFile.toString();
    const qint32 result = ShellExecuteA(psOperation, file, pvParameters.toString(),
                                        pvDirectory.toString(), plShowCmd);
    if (pbOpenWith && result == SE_ERR_NOASSOC)
        OpenWithDialog(file);
}

void subOpenURL(const QString &psURL)
{
    // No parameters and no working directory: the handler is started as the shell would start
    // it by itself.
    subShellExecute(QStringLiteral("Open"), psURL, QVariant(), QVariant(), SW_SHOWNORMAL, false);
}
