#pragma once

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QString>
#include <QTemporaryDir>

#include <cerrno>
#include <cstring>
#include <sys/mount.h>
#include <unistd.h>
#include <utility>

// A file system of its own, mounted by the test in a fresh temporary folder and unmounted when
// the object goes, also when the test fails: a small tmpfs (mount(2), root only), or a FAT image
// made by mkfs.vfat and mounted through FUSE by fusefat (root, /dev/fuse and the tools).
// When it cannot be had, root() is empty and skipReason() says why.
class MountedFileSystem
{
public:
    static MountedFileSystem tmpfs(const QByteArray &options = "size=1m")
    {
        MountedFileSystem fs;
        if (::geteuid() != 0)
            return fs.unavailable(QStringLiteral("mounting a tmpfs needs root"));
        if (!fs.m_base.isValid() || !QDir().mkdir(fs.mountPoint()))
            return fs.unavailable(QStringLiteral("no temporary folder"));
        if (::mount("varnoke-test", QFile::encodeName(fs.mountPoint()).constData(), "tmpfs",
                    MS_NOSUID | MS_NODEV, options.constData())
            != 0)
            return fs.unavailable(QStringLiteral("mount(2) of a tmpfs refused: ")
                                  + qt_error_string(errno));
        fs.m_mounted = Kind::Kernel;
        return fs;
    }

    static MountedFileSystem fat(int megabytes = 8)
    {
        MountedFileSystem fs;
        if (::geteuid() != 0)
            return fs.unavailable(QStringLiteral("mounting through FUSE needs root here"));
        if (::access("/dev/fuse", R_OK | W_OK) != 0)
            return fs.unavailable(QStringLiteral("no /dev/fuse"));
        const QString mkfs = findTool(QStringLiteral("mkfs.vfat"));
        const QString fusefat = findTool(QStringLiteral("fusefat"));
        if (mkfs.isEmpty() || fusefat.isEmpty() || findTool(QStringLiteral("fusermount")).isEmpty())
            return fs.unavailable(QStringLiteral("mkfs.vfat, fusefat or fusermount missing"));
        if (!fs.m_base.isValid() || !QDir().mkdir(fs.mountPoint()))
            return fs.unavailable(QStringLiteral("no temporary folder"));
        const QString image = fs.m_base.filePath(QStringLiteral("fat.img"));
        {
            QFile file(image);
            if (!file.open(QIODevice::WriteOnly) || !file.resize(qint64(megabytes) << 20))
                return fs.unavailable(QStringLiteral("cannot make the image file"));
        }
        if (run(mkfs, {QStringLiteral("-n"), QStringLiteral("VARNOKE"), image}) != 0)
            return fs.unavailable(QStringLiteral("mkfs.vfat failed"));
        if (run(fusefat, {QStringLiteral("-o"), QStringLiteral("rw+"), image, fs.mountPoint()})
            != 0)
            return fs.unavailable(QStringLiteral("fusefat could not mount the image"));
        fs.m_mounted = Kind::Fuse;
        return fs;
    }

    MountedFileSystem(MountedFileSystem &&other) noexcept
        : m_base(std::move(other.m_base))
        , m_mounted(std::exchange(other.m_mounted, Kind::None))
        , m_reason(std::move(other.m_reason))
    { }

    ~MountedFileSystem()
    {
        if (m_mounted == Kind::Fuse)
            run(QStringLiteral("fusermount"), {QStringLiteral("-u"), mountPoint()});
        if (m_mounted != Kind::None)
            ::umount2(QFile::encodeName(mountPoint()).constData(), MNT_DETACH);
    }

    bool isValid() const { return m_mounted != Kind::None; }
    QString skipReason() const { return m_reason; }
    // The mounted folder, without a trailing separator; empty when nothing is mounted.
    QString root() const { return isValid() ? mountPoint() : QString(); }
    QString path(const QString &relative) const { return root() + QLatin1Char('/') + relative; }

private:
    enum class Kind { None, Kernel, Fuse };

    MountedFileSystem() = default;

    MountedFileSystem &&unavailable(const QString &reason)
    {
        m_reason = reason;
        return std::move(*this);
    }

    QString mountPoint() const { return m_base.filePath(QStringLiteral("mnt")); }

    // Runs a tool to its end, its chatter discarded; its exit code, or -1.
    static int run(const QString &program, const QStringList &arguments)
    {
        QProcess process;
        process.setStandardOutputFile(QProcess::nullDevice());
        process.setStandardErrorFile(QProcess::nullDevice());
        process.start(program, arguments);
        if (!process.waitForFinished(60'000) || process.exitStatus() != QProcess::NormalExit)
            return -1;
        return process.exitCode();
    }

    static QString findTool(const QString &name)
    {
        QString found = QStandardPaths::findExecutable(name);
        if (found.isEmpty())
            found = QStandardPaths::findExecutable(
                name, {QStringLiteral("/usr/sbin"), QStringLiteral("/sbin")});
        return found;
    }

    QTemporaryDir m_base;
    Kind m_mounted = Kind::None;
    QString m_reason;
};
