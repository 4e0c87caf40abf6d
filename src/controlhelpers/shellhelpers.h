#pragma once

#include <QString>
#include <QVariant>

class QWidget;

// The index of the first item of a list or combo box, in list order, whose text begins with
// psText without regard to case; -1 when there is none or the control is neither. With pbSelect
// the item also becomes the control's selection. Never raises.
qint32 lngfunSetListIndex(QWidget *pctlList, const QString &psText, bool pbSelect);

// Opens a file with the application associated with its type. Above 32 when it was started,
// otherwise the shell's error: 2 for a missing file, 31 when no application is associated.
qint16 intfunShellOpen(const QString &psFile);

// Carries out a shell verb on a file. The values are passed on as text (a number as its digits;
// an empty value as none). With pbOpenWith, a file whose type has no application brings up the
// desktop's application chooser where it has one.
void subShellExecute(const QString &psOperation, const QVariant &pvFile,
                     const QVariant &pvParameters, const QVariant &pvDirectory, qint32 plShowCmd,
                     bool pbOpenWith);

// Opens a document or web address with its default handler.
void subOpenURL(const QString &psURL);
