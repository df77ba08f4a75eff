// The store's sentences: the reasons by errno and by kind of file.
#include "settings/reasons.h"

#include <QStringView>

#include <cerrno>
#include <cstring>

#include <sys/stat.h>

namespace settings::reasons {

namespace {

struct ErrorReason {
    int error;
    const char16_t *why;
};

// Searched from the top, first match wins, so each errno needs one row; several may share a
// sentence. EAGAIN also comes from readWhole(), which sets it when the bytes read differ in number
// from the size fstat gave, hence its wording about another program writing.
constexpr ErrorReason kErrorReasons[] = {
    {ENOSPC, u"ディスクの空きが足りません"},
    {EDQUOT, u"ディスクの空きが足りません"},
    {EROFS, u"読み取り専用の場所です"},
    {EACCES, u"アクセスする権限がありません"},
    {EPERM, u"アクセスする権限がありません"},
    {ENOTDIR, u"途中にフォルダではないファイルがあります"},
    {EISDIR, u"同じ名前のフォルダがあります"},
    {EFBIG, u"ファイルが大きすぎます"},
    {EMFILE, u"開いているファイルが多すぎます"},
    {ENFILE, u"開いているファイルが多すぎます"},
    {ENOMEM, u"メモリが足りません"},
    {EIO, u"ディスクの読み書きに失敗しました"},
    {EAGAIN, u"ほかのプログラムが書き換えている最中です"},
    {ELOOP, u"シンボリックリンクが輪になっています"},
    {EBUSY, u"使用中か、マウントされているため置き換えられません"},
    {EXDEV, u"別のファイルシステムにあるため置き換えられません"},
    {ENAMETOOLONG, u"名前が長すぎます"},
    {ENXIO, u"つながっているはずの装置がありません"},
    {ENODEV, u"つながっているはずの装置がありません"},
};
constexpr char16_t kOtherError[] = u"システムがエラーを返しました";

} // namespace

// An errno without a row, 0 included, gets kOtherError; the system's text still tells such errors
// apart.
QString ofError(int error)
{
    const char16_t *why = kOtherError;
    for (const ErrorReason &reason : kErrorReasons) {
        if (reason.error == error) {
            why = reason.why;
            break;
        }
    }
    // Both arguments go into one arg() call, so a "%1" inside the system's text would stay as it
    // is. strerror answers in the locale's encoding, and its buffer may be reused by a later call,
    // so it is converted at once.
    return QStringLiteral("%1（%2）").arg(QStringView(why), QString::fromLocal8Bit(std::strerror(error)));
}

// Tests only the file type bits, so permissions don't matter. A regular file, or the 0 that
// notARegularFile() returns, would reach the last line and be called special; rule both out first.
QString ofKind(mode_t mode)
{
    if (S_ISDIR(mode))
        return QStringLiteral("フォルダ");
    if (S_ISFIFO(mode))
        return QStringLiteral("名前付きパイプ（FIFO）");
    if (S_ISSOCK(mode))
        return QStringLiteral("ソケット");
    if (S_ISCHR(mode) || S_ISBLK(mode))
        return QStringLiteral("デバイス");
    return QStringLiteral("特殊なファイル");
}

} // namespace settings::reasons
