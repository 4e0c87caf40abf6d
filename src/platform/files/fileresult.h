#pragma once

#include <QString>

namespace platform {

// What a call of the file services came to: success, or the errno of the failure with the
// system's text for it. As cheap to return as the number itself.
class FileResult
{
public:
    FileResult() = default; // success

    static FileResult failure(int code) { return FileResult(code); }
    static FileResult success() { return {}; }

    bool ok() const { return m_code == 0; }
    explicit operator bool() const { return ok(); }
    int code() const { return m_code; }
    // The system's text for the error ("No such file or directory"); empty on success.
    QString message() const;

    friend bool operator==(const FileResult &, const FileResult &) = default;

private:
    explicit FileResult(int code)
        : m_code(code)
    { }

    int m_code = 0;
};

// Hands a result on in the form of the path-taking functions: true on success, and the code
// as the last error (0 after a success).
bool reportResult(FileResult result);

} // namespace platform
