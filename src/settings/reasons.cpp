// The store's sentences: the reasons by errno and by kind of file.
#include "settings/reasons.h"

#include "posix/reasons.h"

#include <cerrno>

namespace settings::reasons {

namespace {

// Some of these codes are set by the store itself, not by a failed call: readWhole() gives EAGAIN
// when the bytes read differ in number from the size fstat() told, hence the words about another
// program writing.
constexpr posix::ErrorReason kErrorReasons[] = {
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

} // namespace

QString ofError(int error)
{
    return posix::reasonOf(error, kErrorReasons);
}

// Needs the whole st_mode, as FileIdentity::mode keeps it: permission bits alone would not tell a
// folder from a FIFO.
QString ofKind(mode_t mode)
{
    return posix::kindOf(mode);
}

} // namespace settings::reasons
