#include "platform/files/lasterror.h"

#include "platform/files/fileresult.h"

namespace platform {

namespace {

thread_local int t_lastError = 0;

} // namespace

int GetLastError()
{
    return t_lastError;
}

void SetLastError(int error)
{
    t_lastError = error;
}

QString FileResult::message() const
{
    return ok() ? QString() : qt_error_string(m_code);
}

bool reportResult(FileResult result)
{
    SetLastError(result.code());
    return result.ok();
}

} // namespace platform
