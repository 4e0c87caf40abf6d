#include "platform/shell/shellexecute.h"

#include "platform/files/pathname.h"

#include <QFileInfo>
#include <QMimeDatabase>
#include <QProcess>
#include <QStandardPaths>
#include <QUrl>

#include <sys/stat.h>

namespace platform {

namespace {

class DesktopLauncher : public ShellLauncher
{
public:
    QString defaultApplication(const QString &mimeType) override
    {
        const QString xdgMime = findProgram(QStringLiteral("xdg-mime"));
        if (xdgMime.isEmpty())
            return {};
        QProcess query;
        query.start(xdgMime, {QStringLiteral("query"), QStringLiteral("default"), mimeType});
        // The query reads a few small files; it never waits on the user.
        if (!query.waitForFinished(5000)) {
            query.kill();
            query.waitForFinished(1000);
            return {};
        }
        return QString::fromLocal8Bit(query.readAllStandardOutput()).trimmed();
    }

    bool startDetached(const QString &program, const QStringList &arguments,
                       const QString &workingDirectory) override
    {
        return QProcess::startDetached(program, arguments, workingDirectory);
    }

    QString findProgram(const QString &name) override
    {
        return QStandardPaths::findExecutable(name);
    }
};

ShellLauncher *s_launcher = nullptr;

// A web address or another URL with a scheme, as opposed to a path.
bool isUrl(const QString &file)
{
    if (file.startsWith(u'/'))
        return false;
    const QUrl url(file, QUrl::StrictMode);
    return url.isValid() && url.scheme().size() > 1;
}

bool hasAssociation(ShellLauncher &launcher, const QString &file)
{
    if (isUrl(file)) {
        const QString scheme = QUrl(file).scheme().toLower();
        return !launcher.defaultApplication(u"x-scheme-handler/" + scheme).isEmpty();
    }
    const QMimeType type = QMimeDatabase().mimeTypeForFile(file);
    // A type without its own application is opened by one for a type it derives from (a C
    // source file by the text editor).
    QStringList types{type.name()};
    types += type.allAncestors();
    for (const QString &name : std::as_const(types)) {
        if (!launcher.defaultApplication(name).isEmpty())
            return true;
    }
    return false;
}

// What the opener is handed for a local file: its path, or for a name that is not UTF-8 a file
// address with every byte of the name written out, since an argument crosses to the new process
// as UTF-8 text and would lose those bytes.
QString openerArgument(const QString &file)
{
    if (!hasByteEscapes(file))
        return file;
    const QByteArray bytes = nativePath(file);
    QString url = QStringLiteral("file://");
    for (const char c : bytes) {
        const uchar b = uchar(c);
        if ((b >= 'A' && b <= 'Z') || (b >= 'a' && b <= 'z') || (b >= '0' && b <= '9') || b == '/'
            || b == '-' || b == '.' || b == '_' || b == '~') {
            url += QLatin1Char(c);
        } else {
            url += QStringLiteral("%%1").arg(uint(b), 2, 16, QLatin1Char('0')).toUpper();
        }
    }
    return url;
}

} // namespace

ShellLauncher *setShellLauncher(ShellLauncher *launcher)
{
    ShellLauncher *previous = s_launcher;
    s_launcher = launcher;
    return previous;
}

ShellLauncher &shellLauncher()
{
    static DesktopLauncher desktop;
    return s_launcher ? *s_launcher : desktop;
}

qint32 ShellExecuteA(const QString &operation, const QString &file, const QString &parameters,
                     const QString &directory, qint32 showCmd)
{
    Q_UNUSED(parameters)
    Q_UNUSED(showCmd)
    ShellLauncher &launcher = shellLauncher();
    const bool url = isUrl(file);
    // Looked up by the name's own bytes, so that a name that is not UTF-8 is found.
    struct stat st;
    if (!url && (file.isEmpty() || ::stat(nativePath(file).constData(), &st) != 0))
        return SE_ERR_FNF;
    const QString verb = operation.toLower();
    const bool opens
        = verb.isEmpty() || verb == u"open" || (verb == u"explore" && !url && S_ISDIR(st.st_mode));
    if (!opens || !hasAssociation(launcher, file))
        return SE_ERR_NOASSOC;
    const QString opener = launcher.findProgram(QStringLiteral("xdg-open"));
    if (opener.isEmpty())
        return SE_ERR_NOASSOC;
    return launcher.startDetached(opener, {url ? file : openerArgument(file)}, directory)
        ? kShellExecuteStarted
        : SE_ERR_OOM;
}

bool OpenWithDialog(const QString &file)
{
    ShellLauncher &launcher = shellLauncher();
    const QString gdbus = launcher.findProgram(QStringLiteral("gdbus"));
    if (gdbus.isEmpty() || qEnvironmentVariableIsEmpty("DBUS_SESSION_BUS_ADDRESS"))
        return false;
    const QString uri
        = isUrl(file) ? file : QUrl::fromLocalFile(QFileInfo(file).absoluteFilePath()).toString();
    // The desktop portal asks the user which application to open the item with.
    return launcher.startDetached(
        gdbus,
        {QStringLiteral("call"), QStringLiteral("--session"), QStringLiteral("--dest"),
         QStringLiteral("org.freedesktop.portal.Desktop"), QStringLiteral("--object-path"),
         QStringLiteral("/org/freedesktop/portal/desktop"), QStringLiteral("--method"),
         QStringLiteral("org.freedesktop.portal.OpenURI.OpenURI"), QString(), uri,
         QStringLiteral("{'ask': <true>}")},
        QString());
}

} // namespace platform
