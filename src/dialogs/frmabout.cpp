#include "dialogs/frmabout.h"

#include "controlhelpers/shellhelpers.h"
#include "platform/files/findfile.h"
#include "platform/forms/apptitle.h"
#include "platform/forms/designscale.h"
#include "platform/forms/msgbox.h"
#include "platform/runtime/vberror.h"
#include "platform/shell/shellexecute.h"

#include <QApplication>
#include <QDir>
#include <QEvent>
#include <QFileInfo>
#include <QFrame>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QUrl>
#include <QVersionNumber>

using namespace platform;

#ifndef VARNOKE_HELP_URL
#define VARNOKE_HELP_URL ""
#endif
#ifndef VARNOKE_INSTALLED_HELP
#define VARNOKE_INSTALLED_HELP "../share/doc/varnoke/README.md"
#endif
#ifndef VARNOKE_SOURCE_HELP
#define VARNOKE_SOURCE_HELP ""
#endif

namespace {

const QString sysInfoLocationKey = QStringLiteral("SOFTWARE\\Microsoft\\Shared Tools Location");
const QString sysInfoLocationValue = QStringLiteral("MSINFO");
const QString sysInfoKey = QStringLiteral("SOFTWARE\\Microsoft\\Shared Tools\\MSINFO");
const QString sysInfoValue = QStringLiteral("PATH");
const QString sysInfoProgram = QStringLiteral("MSINFO32.EXE");

// The rights the viewer's keys are opened with; the machine hive refuses any change anyway.
constexpr quint32 sysInfoKeyAccess = 0x2003F;

constexpr int iconPixels = 32;

// Starts a program on its own, as a new process that is not waited for.
void startProgram(const QString &path)
{
    if (path.isEmpty() || !shellLauncher().startDetached(path, {}, QString()))
        raiseError(53, QStringLiteral("frmAbout"));
}

} // namespace

frmAbout::frmAbout(QWidget *owner)
    : QDialog(owner)
    , m_helpAddress(defaultHelpAddress(QCoreApplication::applicationDirPath()))
{
    setWindowTitle(tr("About MyApp"));
    setModal(true);
    // The design's twips at the scale of the dialog's font, as the main window places its own.
    const double scale = designScale(font());
    setFixedSize(designPixels(4500, scale), designPixels(2340, scale));

    picIcon = new QLabel(this);
    picIcon->setGeometry(designRect(240, 240, 540, 540, scale));
    picIcon->setAlignment(Qt::AlignCenter);

    lblTitle = new QLabel(tr("Application Title"), this);
    lblTitle->setGeometry(designRect(1056, 240, 1884, 480, scale));
    QFont titleFont = lblTitle->font();
    titleFont.setPointSizeF(titleFont.pointSizeF() * 1.5);
    titleFont.setBold(true);
    lblTitle->setFont(titleFont);

    lblVersion = new QLabel(tr("Version"), this);
    lblVersion->setGeometry(designRect(1056, 780, 1884, 228, scale));

    // OK is both the default and the cancel button: Enter and Esc close the box alike.
    cmdOK = new QPushButton(tr("OK"), this);
    cmdOK->setGeometry(designRect(3000, 180, 1260, 345, scale));
    cmdOK->setDefault(true);

    cmdSysInfo = new QPushButton(tr("&System Info..."), this);
    cmdSysInfo->setGeometry(designRect(3000, 624, 1245, 345, scale));

    Line1 = new QFrame(this);
    Line1->setFrameShape(QFrame::HLine);
    Line1->setFrameShadow(QFrame::Sunken);
    Line1->setGeometry(designRect(225, 1185, 4050, 30, scale));

    lblCopyright = new QLabel(tr("Copyright"), this);
    lblCopyright->setGeometry(designRect(264, 1320, 3792, 264, scale));

    lblDisclaimer = new QLabel(tr("This program is freeware and is unsupported."), this);
    lblDisclaimer->setGeometry(designRect(264, 1692, 4032, 432, scale));
    lblDisclaimer->setWordWrap(true);
    lblDisclaimer->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    lblDisclaimer->setCursor(Qt::PointingHandCursor);
    lblDisclaimer->installEventFilter(this);

    setTabOrder(cmdOK, cmdSysInfo);

    connect(cmdOK, &QPushButton::clicked, this, &frmAbout::cmdOK_Click);
    connect(cmdSysInfo, &QPushButton::clicked, this, &frmAbout::cmdSysInfo_Click);

    Form_Load();
}

frmAbout::~frmAbout() = default;

QString frmAbout::versionLine(int major, int minor, int revision)
{
    return tr("Version %1.%2.%3").arg(major).arg(minor).arg(revision);
}

void frmAbout::Form_Load()
{
    setWindowTitle(tr("About %1").arg(AppTitle()));
    const QVersionNumber version = QVersionNumber::fromString(QStringLiteral(VARNOKE_VERSION));
    lblVersion->setText(
        versionLine(version.majorVersion(), version.minorVersion(), version.microVersion()));
    lblTitle->setText(AppTitle());
    lblCopyright->setText(tr("Copyright © 2026 Varnoke Project"));
    const QIcon icon
        = parentWidget() ? parentWidget()->window()->windowIcon() : QApplication::windowIcon();
    picIcon->setPixmap(icon.pixmap(iconPixels, iconPixels));
}

QString frmAbout::defaultHelpAddress(const QString &programFolder)
{
    QString configured = QStringLiteral(VARNOKE_HELP_URL);
    if (!configured.isEmpty())
        return configured;
    const QString installed
        = QDir::cleanPath(programFolder + u'/' + QStringLiteral(VARNOKE_INSTALLED_HELP));
    const QString sourceTree = QStringLiteral(VARNOKE_SOURCE_HELP);
    const bool fromSourceTree = !QFileInfo::exists(installed) && QFileInfo::exists(sourceTree);
    return QUrl::fromLocalFile(fromSourceTree ? sourceTree : installed).toString();
}

void frmAbout::cmdOK_Click()
{
    accept();
}

void frmAbout::cmdSysInfo_Click()
{
    StartSysInfo();
}

void frmAbout::lblDisclaimer_Click()
{
    // A local document goes to the opener as a path: its type finds the application, where a
    // file:// address would need a handler for the scheme, which desktops rarely register.
    const QUrl url(m_helpAddress);
    subOpenURL(url.isLocalFile() ? url.toLocalFile() : m_helpAddress);
}

bool frmAbout::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == lblDisclaimer && event->type() == QEvent::MouseButtonRelease) {
        const auto *mouse = static_cast<QMouseEvent *>(event);
        if (mouse->button() == Qt::LeftButton
            && lblDisclaimer->rect().contains(mouse->position().toPoint())) {
            lblDisclaimer_Click();
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

void frmAbout::StartSysInfo()
{
    try {
        QString SysInfoPath;
        if (GetKeyValue(HKEY_LOCAL_MACHINE, sysInfoKey, sysInfoValue, SysInfoPath)) {
            // Started as it stands: a program that is not there fails to start.
            startProgram(SysInfoPath);
            return;
        }
        if (GetKeyValue(HKEY_LOCAL_MACHINE, sysInfoLocationKey, sysInfoLocationValue,
                        SysInfoPath)) {
            const QString folder = SysInfoPath.endsWith(u'/') ? SysInfoPath : SysInfoPath + u'/';
            // The lookup ignores case; the program is started under the name it has on disk,
            // since the kernel does not.
            const QStringList found = Dir(folder + sysInfoProgram, 0);
            if (!found.isEmpty()) {
                startProgram(folder + found.constFirst());
                return;
            }
        }
    } catch (...) { }
    MsgBox(tr("System Information Is Unavailable At This Time"), vbOKOnly, AppTitle());
}

bool frmAbout::GetKeyValue(HKEY KeyRoot, const QString &KeyName, const QString &SubKeyRef,
                           QString &KeyVal)
{
    HKEY hKey = 0;
    if (RegOpenKeyExA(KeyRoot, KeyName, 0, sysInfoKeyAccess, &hKey) != ERROR_SUCCESS) {
        KeyVal.clear();
        return false;
    }
    quint32 KeyValType = REG_NONE;
    QString data;
    if (RegQueryValueExA(hKey, SubKeyRef, &KeyValType, &data, nullptr) != ERROR_SUCCESS) {
        KeyVal.clear();
        RegCloseKey(hKey);
        return false;
    }
    switch (KeyValType) {
    case REG_SZ:
        // The text comes without its terminator; an empty text is read as empty.
        KeyVal = data;
        break;
    case REG_DWORD: {
        // The four bytes, least significant first, make a signed 32-bit number, shown in
        // decimal as the runtime shows a hexadecimal literal.
        quint32 number = 0;
        for (qsizetype i = qMin<qsizetype>(data.size(), 4) - 1; i >= 0; --i)
            number = (number << 8) | (data.at(i).unicode() & 0xFF);
        KeyVal = QString::number(qint32(number));
        break;
    }
    default:
        break;
    }
    RegCloseKey(hKey);
    return true;
}
