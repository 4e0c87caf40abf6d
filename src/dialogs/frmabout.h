#pragma once

#include "platform/hive/registry.h"

#include <QDialog>

class QFrame;
class QLabel;
class QPushButton;

// The About box: the program's title, version and copyright notice beside the main window's
// icon, and a disclaimer line that opens the program's help when clicked. System Info starts
// the system information viewer that the machine settings name.
//
//     frmAbout about(this);
//     about.exec();
//
// The owner lends the box its icon and centres it; without one the application's icon is shown.
class frmAbout : public QDialog
{
    Q_OBJECT
public:
    explicit frmAbout(QWidget *owner = nullptr);
    ~frmAbout() override;

    void Form_Load();
    void cmdOK_Click();
    void cmdSysInfo_Click();
    void lblDisclaimer_Click();

    // Starts the system information viewer: the program that "PATH" of
    // HKEY_LOCAL_MACHINE\SOFTWARE\Microsoft\Shared Tools\MSINFO names, else "MSINFO32.EXE" in the
    // folder that "MSINFO" of HKEY_LOCAL_MACHINE\SOFTWARE\Microsoft\Shared Tools Location names.
    // When neither can be started, a message box says so. Never raises.
    static void StartSysInfo();
    // Reads the value SubKeyRef of the key KeyName under KeyRoot into KeyVal: a text as it is,
    // a double word as its decimal number; a value of any other type leaves KeyVal unchanged.
    // True when the value was read. A key or value that is not there empties KeyVal. Every key
    // it opens is closed before it returns.
    static bool GetKeyValue(platform::HKEY KeyRoot, const QString &KeyName,
                            const QString &SubKeyRef, QString &KeyVal);

    // "Version 3.1.12": each number in plain decimal, never padded.
    static QString versionLine(int major, int minor, int revision);

    // The build's help address for a program in programFolder: the address the build names,
    // else the README installed beside the program (share/doc/varnoke under its prefix), else,
    // for a program run from the build tree, the README of the source tree.
    static QString defaultHelpAddress(const QString &programFolder);

    // What the disclaimer opens: a document path or an address. It starts as the build's help
    // address for the running program.
    QString helpAddress() const { return m_helpAddress; }
    void setHelpAddress(const QString &address) { m_helpAddress = address; }

    QLabel *picIcon = nullptr;
    QLabel *lblTitle = nullptr;
    QLabel *lblVersion = nullptr;
    QPushButton *cmdOK = nullptr;
    QPushButton *cmdSysInfo = nullptr;
    QLabel *lblCopyright = nullptr;
    QLabel *lblDisclaimer = nullptr;
    QFrame *Line1 = nullptr;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QString m_helpAddress;
};
