// The system's errors and kinds of files in the user's words.
#include "posix/reasons.h"

#include <QStringView>

#include <cstring>

#include <sys/stat.h>

namespace posix {

QString reasonOf(int error, std::span<const ErrorReason> table)
{
    const char16_t *why = u"システムがエラーを返しました";
    // The first entry that matches wins; an empty table leaves the general words in place.
    for (const ErrorReason &reason : table) {
        if (reason.error == error) {
            why = reason.why;
            break;
        }
    }
    // Both texts go in through one arg call, so a "%1" inside either is not itself replaced.
    return QStringLiteral("%1（%2）").arg(QStringView(why), QString::fromLocal8Bit(std::strerror(error)));
}

QString kindOf(mode_t mode)
{
    if (S_ISDIR(mode))
        return QStringLiteral("フォルダ");
    if (S_ISFIFO(mode))
        return QStringLiteral("名前付きパイプ（FIFO）");
    if (S_ISSOCK(mode))
        return QStringLiteral("ソケット");
    if (S_ISCHR(mode) || S_ISBLK(mode))
        return QStringLiteral("デバイス");
    // Whatever no test above matched ends here, even a regular file or a symbolic link.
    return QStringLiteral("特殊なファイル");
}

} // namespace posix
