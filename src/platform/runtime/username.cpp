#include "platform/runtime/username.h"

#include <QFile>

#include <vector>

#include <pwd.h>
#include <unistd.h>

namespace platform {

namespace {

QString accountName()
{
    long room = ::sysconf(_SC_GETPW_R_SIZE_MAX);
    std::vector<char> buffer(size_t(room > 0 ? room : 16384));
    passwd entry{};
    passwd *found = nullptr;
    if (::getpwuid_r(::geteuid(), &entry, buffer.data(), buffer.size(), &found) != 0 || !found)
        return QString();
    return QFile::decodeName(found->pw_name);
}

UserNameSource &currentSource()
{
    static UserNameSource source = nullptr;
    return source;
}

} // namespace

bool GetUserNameA(QString *name, quint32 *size)
{
    if (!name || !size)
        return false;
    const UserNameSource source = currentSource();
    const QString user = source ? source() : accountName();
    if (user.isEmpty())
        return false;
    const quint32 needed = quint32(user.size() + 1);
    if (needed > *size) {
        *size = needed;
        return false;
    }
    *name = user;
    *size = needed;
    return true;
}

void setUserNameSource(UserNameSource source)
{
    currentSource() = source;
}

} // namespace platform
