// What the settings store tells the user, in Japanese: every sentence and every reason in one table.
#pragma once

#include <QString>

#include <sys/types.h>

namespace settings::reasons {

// The reason for `error` (an errno) in the user's words, with the system's own text after it.
QString ofError(int error);
// What a path holds that is no regular file ("フォルダ", "名前付きパイプ（FIFO）", ...).
QString ofKind(mode_t mode);

// The sentences, with their arguments in order.
// Why a file holds no settings.
inline constexpr char16_t kNotAFile[] = u"ファイルではなく%1です";                                // kind
inline constexpr char16_t kTooLargeToRead[] = u"%1 バイトあり、設定ファイルとしては大きすぎます"; // size
inline constexpr char16_t kNulByte[] = u"NUL 文字があり、テキストではありません";
inline constexpr char16_t kNotText[] = u"UTF-8 でも Shift_JIS でもない文字があります";
// Why a save failed.
inline constexpr char16_t kCannotSave[] = u"設定ファイル %1 を保存できません: %2"; // file, reason
inline constexpr char16_t kCannotKeepMode[] =
    u"設定ファイル %1 に元のアクセス権 %2 を付けられないため、保存できません: %3"; // file, mode, reason
inline constexpr char16_t kCannotMoveAside[] =
    u"%1 %2 を退避できないため、保存できません: %3"; // what, file, reason
inline constexpr char16_t kNoNameAside[] =
    u"%1 %2 を退避する名前が見つからないため、保存できません。"; // what, file
inline constexpr char16_t kDamagedFile[] = u"壊れた設定ファイル";
inline constexpr char16_t kShiftJisFile[] = u"Shift_JIS の設定ファイル";
inline constexpr char16_t kLockHeld[] =
    u"設定ファイル %1 を別のプロセス（%2）が保存し続けているため、保存できません。"; // file, who
inline constexpr char16_t kLockHolderPid[] = u"PID %1";                              // pid
inline constexpr char16_t kLockHolderApp[] = u"%1、PID %2";                          // program, pid
inline constexpr char16_t kStaleLockStays[] =
    u"設定ファイルの古いロック %1 を取り除けないため、保存できません%2"; // lock, tail
inline constexpr char16_t kFolderNotWritable[] =
    u"設定のフォルダ %1 に書き込めないため、保存できません: %2"; // folder, reason
inline constexpr char16_t kCannotMakeLock[] =
    u"設定ファイルのロック %1 を作れないため、保存できません%2"; // lock, tail
inline constexpr char16_t kReasonTail[] = u": ";                 // then the reason
inline constexpr char16_t kNoReasonTail[] = u"。";
inline constexpr char16_t kCannotMakeFolder[] =
    u"設定のフォルダ %1 を作れないため、保存できません: %2"; // folder, reason
inline constexpr char16_t kLockNotAFile[] =
    u"設定ファイルのロック %1 がファイルではなく%2なので、保存できません。"
    u"それを取り除いてから、もう一度保存してください。"; // lock, kind
inline constexpr char16_t kLockUnusable[] =
    u"設定ファイルのロック %1 を使えないため、保存できません: %2。"
    u"それを取り除いてから、もう一度保存してください。"; // lock, reason
inline constexpr char16_t kCannotReadNow[] =
    u"設定ファイル %1 をいま読めないため、保存できません: %2"; // file, reason
inline constexpr char16_t kTooLargeToSave[] =
    u"設定が大きすぎるため、%1 に保存できません: %2";                         // file, reason
inline constexpr char16_t kCannotSaveBecause[] = u"設定を保存できません: %1"; // what went wrong
inline constexpr char16_t kCannotSaveAtAll[] = u"設定を保存できません。";
inline constexpr char16_t kNowhereToSave[] = u"設定の保存先がありません。";
// What the user is told once.
inline constexpr char16_t kCannotWatch[] =
    u"設定ファイル %1 の変更を知らせてもらえないため、設定を読むたびにファイルを確かめます: %2"; // file,
                                                                                                 // reason
inline constexpr char16_t kDamagedNotice[] =
    u"設定ファイル %1 は設定として読めません: %2。既定の設定で動いています。"
    u"このファイルは消さずに、次に設定を保存するとき %3 として同じフォルダに残します。"; // file, why, aside
inline constexpr char16_t kShiftJisNotice[] =
    u"設定ファイル %1 は UTF-8 ではなく Shift_JIS で書かれていたので、Shift_JIS "
    u"として読みました。次に設定を保存するときは UTF-8 で書き、元のファイルは %2 "
    u"として同じフォルダに残します。"; // file, aside
inline constexpr char16_t kAsideWhen[] = u"（保存した日時）";
inline constexpr char16_t kKeptDamaged[] =
    u"壊れていた設定ファイルを %1 として残し、設定を新しい %2 に保存しました。"; // aside, file
inline constexpr char16_t kKeptShiftJis[] =
    u"Shift_JIS の設定ファイルを %1 として残し、設定を UTF-8 で %2 に保存しました。"; // aside, file
// Values of the file used other than they stand, told once: the notice, then a line for each value.
inline constexpr char16_t kOutOfRangeNotice[] =
    u"設定ファイル %1 の次の値は使える範囲を外れているので、代わりの値で動いています。"
    u"ファイルの値は、設定を保存するまで書き換えません。%2";               // file, the lines
inline constexpr char16_t kOutOfRangeValue[] = u"\n[%1] %2=%3 → %4（%5）"; // section, key, stored, used, why
inline constexpr char16_t kWithinRange[] = u"使える範囲は %1 から %2";     // least, most
inline constexpr char16_t kWithinScreen[] = u"画面の作業領域の大きさまで";
inline constexpr char16_t kWithinWindow[] = u"画面に収まるウィンドウの中まで";
inline constexpr char16_t kWeekdayCharacters[] = u"曜日は 日 月 火 水 木 金 土 の字で書きます";

// A sentence of the table, for QString::arg().
inline QString text(const char16_t *sentence)
{
    return QString::fromUtf16(sentence);
}

} // namespace settings::reasons
