#pragma once

namespace platform {

// The errno of the last failing call of the file services on this thread (0 after a success).
int GetLastError();
void SetLastError(int error);

} // namespace platform
