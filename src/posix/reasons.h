// The system's errors and kinds of files in the user's words, for the messages of each library.
#pragma once

#include <QString>

#include <span>

#include <sys/types.h>

namespace posix {

// An errno and what it means where it comes (a library's own table).
struct ErrorReason {
    int error;
    const char16_t *why;
};

// `error` (an errno) in the words `table` gives it, else in general words; the system's own text
// after it in （）.
QString reasonOf(int error, std::span<const ErrorReason> table);

// What a file of `mode` that is no regular file is: a folder, a FIFO, a socket, a device.
QString kindOf(mode_t mode);

} // namespace posix
