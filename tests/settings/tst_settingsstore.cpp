// Tests of the settings store: names meeting regardless of case, exact values, the file's form,
// damaged files, saves that fail, and processes sharing one file.
#include "fakes/environmentguard.h"
#include "fakes/limitedspace.h"
#include "fakes/syscallfaults.h"
#include "settings/keys.h"
#include "settings/settingsstore.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdint>
#include <iostream>
#include <memory>
#include <new>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace Qt::StringLiterals;
using fakes::DescriptorsUsedUp;
using fakes::EnvironmentGuard;
using fakes::FileSizeLimit;
using fakes::ReplacedCall;
using fakes::SmallTmpfs;
using settings::Change;
using settings::Store;
using settings::WriteResult;
namespace keys = settings::keys;
namespace sys = settings::sys;

namespace {

// A file that cannot be opened and an empty file both give an empty array. Tests that compare a
// file before and after a step therefore take their first copy from a file known to have content.
QByteArray fileBytes(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// An existing file is emptied and refilled in place, so it keeps its identity and permissions,
// unlike a file put in its place by a rename. A short write counts as failure.
bool putFile(const QString &path, QByteArrayView bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) &&
           file.write(bytes.data(), bytes.size()) == bytes.size();
}

// Hidden and System are asked for so that dot files, FIFOs and links that lead nowhere are listed
// too; without them a test could miss something left in the folder. Sorting by name lets two
// listings be compared as they are.
QStringList entriesOf(const QString &dir)
{
    return QDir(dir).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                               QDir::Name);
}

// Bare names, without the folder, of damaged files moved aside. The pattern wants eight digits, a
// dash and six digits after "damaged-", and allows one more number behind them for names that were
// already taken.
QStringList keptAside(const QString &dir)
{
    static const QRegularExpression name(u"^Tavrin\\.ini\\.damaged-\\d{8}-\\d{6}(-\\d+)?$"_s);
    return entriesOf(dir).filter(name);
}

// Sets a file's modification time `seconds` into the past.
bool age(const QString &path, int seconds)
{
    // The file has to be open before its time can be set. ReadWrite without Truncate leaves its
    // bytes alone, so only the time changes.
    QFile file(path);
    return file.open(QIODevice::ReadWrite) && file.setFileTime(QDateTime::currentDateTime().addSecs(-seconds),
                                                               QFileDevice::FileModificationTime);
}

// A store in a folder of its own that has saved one title.
struct SavedStore {
    // The order of the members matters: each initializer uses the one before it, path from tmp,
    // store from path, ok from store. Destruction runs the other way, so the store is gone before
    // its folder is removed.
    QTemporaryDir tmp;
    QString path = tmp.filePath(u"Tavrin.ini"_s);
    Store store = Store::atPath(path);
    // A member initializer cannot use QVERIFY, so the outcome is kept here. A test checks it
    // first; otherwise a failed first save would show up later as some other failure.
    bool ok = store.write(keys::kStartUp, keys::kTitle1, u"昼食"_s).ok;
};

// Our temporary files, left or not.
QStringList temporaries(const QString &dir)
{
    // Matches the marker anywhere in the name, so files moved aside as damaged and the lock file
    // do not count as temporaries.
    return entriesOf(dir).filter(u".somira-tmp-"_s);
}

// Descriptors this process has open.
int openDescriptors()
{
    // Entries here are links, many of them to pipes or sockets with no path behind them, hence
    // System. Listing the folder takes a descriptor itself, so compare two results with each other
    // rather than reading one as an exact count.
    return int(
        QDir(u"/proc/self/fd"_s).entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot).size());
}

// The test binary run again as a second writer (see main()).
constexpr const char *kReadOne = "--read-one";
// Followed by path, section, key and value. The exit code is 0 for a save and 1 for a refused one,
// with the store's message on stderr.
constexpr const char *kWriteOne = "--write-one";
// Followed by path and prefix. The child writes nothing until it has read a line from its standard
// input, so that several of them can be let go together.
constexpr const char *kWriteMany = "--write-many";
// Leaves an empty lock file behind: the child is killed between creating the file and writing who
// holds it.
constexpr const char *kDieMakingLock = "--die-making-lock";
// Leaves a complete lock file behind, naming a process that no longer exists.
constexpr const char *kDieHoldingLock = "--die-holding-lock";
// Shared by the child that writes and the test that checks, so both count over the same keys. Each
// key is a save of its own: two writers make 400 saves.
constexpr int kManyKeys = 200;
constexpr QStringView kManySection = u"並行";

// Another process saves one title of the store at `path`: empty, or why it could not.
QString savedByAnotherProcess(const QString &path, const QString &title1)
{
    QProcess other;
    other.start(QCoreApplication::applicationFilePath(),
                {QString::fromLatin1(kWriteOne), path, u"start_up"_s, u"TXT1"_s, title1});
    if (!other.waitForFinished(30000))
        return u"the other process did not end"_s;
    return other.exitCode() == 0 ? QString() : QString::fromLocal8Bit(other.readAllStandardError());
}

// The prefix keeps the writers' keys apart, so no writer may overwrite another's and each missing
// key is a lost save. Prefix 甲 and 3 give 甲キー3.
QString manyKey(const QString &prefix, int i)
{
    return prefix + u"キー"_s + QString::number(i);
}
// Holds the prefix as well as the number, so a value that ended up under the wrong writer's key is
// noticed. Prefix 甲 and 3 give "甲 の値 = 3", whose own equals sign must not confuse the reading of
// the line.
QString manyValue(const QString &prefix, int i)
{
    return prefix + u" の値 = "_s + QString::number(i);
}

} // namespace

enum class Damage { CutInCharacter, Nul, RandomBytes, TooLarge, Directory, Fifo, LinkLoop };
enum class SaveBlock { ReadOnlyDirectory, FullDisk, FileSizeLimit, LockHeld };
enum class Fault {
    RenameAcrossFileSystems,
    RenameBusy,
    ModeRefused,
    SyncFails,
    CloseFails,
    NoTemporary,
    AsideRefused
};
enum class AtTheLock { Fifo, Folder, LinkLoop };
enum class Unprivileged {
    UnreadableFile,
    ReadOnlyFile,
    ReadOnlyFolder,
    LockOfAProcessGone,
    LockOfAnotherUser
};
enum class Death { MakingLock, HoldingLock };
enum class Layout { InItsFolder, FolderMadeLater, LinkToAnotherFolder, EditedInPlace };
enum class WatchFault { NoInstance, NoWatch, NoWatchWhenWatchedAnew };

class TestSettingsStore final : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();

    void storeLivesInConfigDirectory_data();
    void storeLivesInConfigDirectory();
    void defaultStoreIsTavrinUntilReplaced();

    void namesMeetRegardlessOfCase_data();
    void namesMeetRegardlessOfCase();
    void absentKeyGivesExactlyTheDefault_data();
    void absentKeyGivesExactlyTheDefault();
    void valuesAndNamesComeBackExactly_data();
    void valuesAndNamesComeBackExactly();
    void fileReadsAsWritten();
    void handWrittenFileReadsAsMeantAndKeepsItsLines_data();
    void handWrittenFileReadsAsMeantAndKeepsItsLines();
    void symbolicLinkStaysOne();

    void damagedFileGivesDefaultsAndIsKeptAside_data();
    void damagedFileGivesDefaultsAndIsKeptAside();
    void shiftJisFileReadsAsMeantAndIsSavedAsUtf8();
    void whatIsNoLockIsRefusedAtOnce_data();
    void whatIsNoLockIsRefusedAtOnce();
    void keptAsideFileNeverReplacesAnother();
    void failedSaveKeepsWhatWasStored_data();
    void failedSaveKeepsWhatWasStored();
    void failingCallIsToldAndChangesNothing_data();
    void failingCallIsToldAndChangesNothing();
    void unprivilegedWriterIsToldWhatItMayNot_data();
    void unprivilegedWriterIsToldWhatItMayNot();
    void permissionsAreKeptAndNewOnesPrivate();
    void unchangedWriteWaitsForNoLock();
    void runningOutOfMemoryLeaksNoDescriptor();
    void saveIsSyncedAroundItsRename();
    void batchStoresAllOrNothing();
    void passingReadErrorLosesNothing();
    void lockOfAWriterThatDiedIsTakenOver_data();
    void lockOfAWriterThatDiedIsTakenOver();
    void leftoversOfAKilledWriterAreRemoved();
    void copiesBesideTheFileAreNeverTouched_data();
    void copiesBesideTheFileAreNeverTouched();
    void savesAskedForLandBeforeTheStoreGoes();

    void writeByAnotherProcessIsSeen();
    void sameSizeEditInPlaceIsSeen();
    void readsInTheBackgroundNeverTouchTheFile();
    void changeMadeElsewhereReachesReadersUnasked_data();
    void changeMadeElsewhereReachesReadersUnasked();
    void storeThreadLooksOnlyWhenTheFileChanged();
    void withoutAWatchReadsAskForLooks_data();
    void withoutAWatchReadsAskForLooks();
    void writeLaterAnswersInOrderOnTheCallingThread();
    void batchLooksAtTheFileOnce();
    void revisionChangesWhenReadsMay();
    void processesWritingAtOnceLoseNothing();

private:
    // Lives as long as the test object, so the folder that HOME and XDG_CONFIG_HOME name exists
    // during every test.
    QTemporaryDir m_home;
};

// Qt Test calls this before the first test, and a failure here keeps the others from running. That
// matters: without a valid folder the variables below would stay as the user set them.
void TestSettingsStore::initTestCase()
{
    // Nothing here may reach the real configuration of whoever runs the tests.
    QVERIFY(m_home.isValid());
    // HOME is replaced along with XDG_CONFIG_HOME because the configuration folder falls back to
    // ~/.config when the latter is unset, as one of the tests makes it.
    qputenv("HOME", QFile::encodeName(m_home.path()));
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(m_home.filePath(u".config"_s)));
}

void TestSettingsStore::storeLivesInConfigDirectory_data()
{
    QTest::addColumn<bool>("xdgSet");
    QTest::newRow("XDG_CONFIG_HOME set") << true;
    QTest::newRow("XDG_CONFIG_HOME unset: ~/.config") << false;
}

// With the variable set, the file belongs at <xdg>/Tavrin/Tavrin.ini; without it, at
// <home>/.config/Tavrin/Tavrin.ini. The guards come before the store so that its path is worked
// out from the temporary folders.
void TestSettingsStore::storeLivesInConfigDirectory()
{
    QFETCH(bool, xdgSet);
    QTemporaryDir home, xdg;
    const EnvironmentGuard homeGuard("HOME", home.path());
    const EnvironmentGuard xdgGuard("XDG_CONFIG_HOME", xdgSet ? std::optional(xdg.path()) : std::nullopt);
    const QString expected = (xdgSet ? xdg.path() : home.filePath(u".config"_s)) + u"/Tavrin/Tavrin.ini"_s;

    Store store(keys::kApplication.toString());
    QCOMPARE(store.filePath(), expected);
    QVERIFY(store.write(keys::kStartUp, keys::kHour1, u"12"_s));
    // Read through a second store made from the expected path alone, so the value must have
    // reached that file and cannot come from the first store's memory.
    QCOMPARE(Store::atPath(expected).read(keys::kStartUp, keys::kHour1, {}), u"12"_s);
}

void TestSettingsStore::defaultStoreIsTavrinUntilReplaced()
{
    QTemporaryDir xdg;
    const EnvironmentGuard xdgGuard("XDG_CONFIG_HOME", xdg.path());
    // Drops whatever default store exists, so the next call makes one from the environment as it
    // is now; a store made earlier would still point at an earlier folder.
    settings::setDefaultStore(nullptr);
    QCOMPARE(settings::defaultStore().filePath(), xdg.path() + u"/Tavrin/Tavrin.ini"_s);
    // Two calls must give the same object: callers hold references to it, and one store carries
    // the notices and the revision.
    QCOMPARE(&settings::defaultStore(), &settings::defaultStore());

    QTemporaryDir other;
    const QString path = other.filePath(u"test.ini"_s);
    settings::setDefaultStore(std::make_unique<Store>(Store::atPath(path)));
    QCOMPARE(settings::defaultStore().filePath(), path);
    QVERIFY(settings::defaultStore().write(keys::kParts, keys::kGaugeColour, u"255"_s));
    QCOMPARE(Store::atPath(path).read(keys::kParts, keys::kGaugeColour, {}), u"255"_s);
    // The replacement's file lies in a folder that vanishes at the end of this test, so no later
    // user of the default store may be left with it.
    settings::setDefaultStore(nullptr);
}

// Each row gives two spellings of one section and key. The rows go from plain ASCII to cases where
// lower-casing letter by letter is not enough.
void TestSettingsStore::namesMeetRegardlessOfCase_data()
{
    QTest::addColumn<QString>("firstSection");
    QTest::addColumn<QString>("firstKey");
    QTest::addColumn<QString>("otherSection");
    QTest::addColumn<QString>("otherKey");
    QTest::newRow("Start_up/S1h as start_up/s1h") << u"Start_up"_s << u"S1h"_s << u"start_up"_s << u"s1h"_s;
    QTest::newRow("Dfname as START_UP/dfname")
        << u"Start_up"_s << u"Dfname"_s << u"START_UP"_s << u"dfname"_s;
    QTest::newRow("Japanese with Latin letters")
        << u"部品"_s << u"曜日FSize"_s << u"部品"_s << u"曜日fsize"_s;
    // Folding can change the length: Straße has six letters and strasse seven. Names must be
    // compared folded as a whole, not character by character.
    QTest::newRow("ß folds to ss") << u"Straße"_s << u"Größe"_s << u"STRASSE"_s << u"GRÖSSE"_s;
    QTest::newRow("ligature ﬁ folds to fi") << u"ﬁle"_s << u"ﬂag"_s << u"FILE"_s << u"FLAG"_s;
    // Greek has two small forms of sigma, one of them used at the end of a word. Lower-casing the
    // capital one by itself gives the other form, so only folding makes both names meet.
    QTest::newRow("final sigma") << u"ΟΔΟΣ"_s << u"ΛΟΓΟΣ"_s << u"οδος"_s << u"λογος"_s;
    // Full-width capitals meet full-width small letters here. Nothing is asked about full-width
    // meeting ordinary Latin letters.
    QTest::newRow("full-width letters") << u"Ｓｔａｒｔ"_s << u"Ｋｅｙ"_s << u"ｓｔａｒｔ"_s << u"ｋｅｙ"_s;
}

void TestSettingsStore::namesMeetRegardlessOfCase()
{
    QFETCH(QString, firstSection);
    QFETCH(QString, firstKey);
    QFETCH(QString, otherSection);
    QFETCH(QString, otherKey);
    QTemporaryDir tmp;
    Store store = Store::atPath(tmp.filePath(u"Tavrin.ini"_s));

    QVERIFY(store.write(firstSection, firstKey, u"1"_s));
    QCOMPARE(store.read(otherSection, otherKey, u"none"_s), u"1"_s);
    QVERIFY(store.write(otherSection, otherKey, u"2"_s));
    QCOMPARE(store.read(firstSection, firstKey, u"none"_s), u"2"_s);

    const Store reopened = Store::atPath(store.filePath());
    QCOMPARE(reopened.read(firstSection, firstKey, u"none"_s), u"2"_s);
    QCOMPARE(reopened.read(otherSection, otherKey, u"none"_s), u"2"_s);

    // One spelling in the file: the first one written.
    const QStringList lines = QString::fromUtf8(fileBytes(store.filePath())).split(u'\n');
    QCOMPARE(lines.filter(QRegularExpression(u"^\\["_s)), QStringList{u'[' + firstSection + u']'});
    QCOMPARE(lines.filter(QRegularExpression(u"^[^;].*="_s)), QStringList{firstKey + u"=2"_s});

    // A file edited by hand holding the key twice, spelled both ways: the later value counts, and
    // a change is written under the first spelling.
    const QString edited = tmp.filePath(u"edited.ini"_s);
    const QString text = u'[' + firstSection + u"]\n"_s + firstKey + u"=1\n["_s + otherSection + u"]\n"_s +
                         otherKey + u"=2\n"_s;
    QVERIFY(putFile(edited, text.toUtf8()));
    Store handEdited = Store::atPath(edited);
    QCOMPARE(handEdited.read(firstSection, firstKey, u"none"_s), u"2"_s);
    QVERIFY(handEdited.write(otherSection, otherKey, u"3"_s));
    const QStringList keyLines =
        QString::fromUtf8(fileBytes(edited)).split(u'\n').filter(QRegularExpression(u"^[^;].*="_s));
    QCOMPARE(keyLines, (QStringList{firstKey + u"=1"_s, firstKey + u"=3"_s}));
}

// Null and empty are separate rows because QString compares them as equal while isNull() tells
// them apart.
void TestSettingsStore::absentKeyGivesExactlyTheDefault_data()
{
    QTest::addColumn<QString>("defaultValue");
    QTest::newRow("empty") << u""_s;
    QTest::newRow("null") << QString();
    QTest::newRow("Japanese") << u"昼食"_s;
    QTest::newRow("spaces and line break") << u"  a\r\nb  "_s;
}

// The store gets a folder that does not exist yet, one level below the temporary one, so that a
// read which created it would be noticed.
void TestSettingsStore::absentKeyGivesExactlyTheDefault()
{
    QFETCH(QString, defaultValue);
    QTemporaryDir tmp;
    const QString dir = tmp.filePath(u"Tavrin"_s);
    Store store = Store::atPath(dir + u"/Tavrin.ini"_s);

    // No file yet; reading creates nothing, not even the folder.
    QString got = store.read(keys::kStartUp, keys::kTitle1, defaultValue);
    QCOMPARE(got, defaultValue);
    // The comparison above passes for null against empty, so this check is what proves that a null
    // default comes back null.
    QCOMPARE(got.isNull(), defaultValue.isNull());
    QVERIFY(!QFileInfo::exists(dir));

    QVERIFY(store.write(keys::kStartUp, keys::kTitle2, u"x"_s));
    // Now that there is a file, two kinds of absence are tried: a section that exists without the
    // key, and a section that does not exist at all.
    for (QStringView section : {keys::kStartUp, keys::kParts}) {
        got = store.read(section, keys::kTitle1, defaultValue);
        QCOMPARE(got, defaultValue);
        QCOMPARE(got.isNull(), defaultValue.isNull());
    }
}

void TestSettingsStore::valuesAndNamesComeBackExactly_data()
{
    QTest::addColumn<QString>("section");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("value");
    const QString s = keys::kStartUp.toString();
    const QString k = keys::kTitle1.name.toString();

    QTest::newRow("empty value") << s << k << u""_s;
    QTest::newRow("Japanese") << s << k << u"会議の準備（第２会議室）"_s;
    QTest::newRow("LF, CR, CR LF") << s << k << u"一\n二\r三\r\n四"_s;
    QTest::newRow("only line breaks") << s << k << u"\n\r\n"_s;
    QTest::newRow("spaces and tabs at both ends") << s << k << u"  \t 昼 食 \t  "_s;
    QTest::newRow("only spaces") << s << k << u"   "_s;
    QTest::newRow("ideographic space at the end") << s << k << u"昼食\u3000"_s;
    QTest::newRow("INI punctuation") << s << k << u"=a=b [x] ; c # d ]"_s;
    QTest::newRow("starts with ; # [") << s << k << u"; not a comment"_s;
    QTest::newRow("quotes") << s << k << u"\"quoted\" 'single' 「括弧」"_s;
    QTest::newRow("backslashes and escapes as text") << s << k << u"C:\\dir\\new \\n \\s \\u{41} \\"_s;
    QTest::newRow("@ and %") << s << k << u"@Variant(\\0\\0) 100% %41 @"_s;
    QTest::newRow("control characters") << s << k << u"a\u0000b\u001b[0m\u007f\u0085c"_s;
    QTest::newRow("line and paragraph separators, BOM") << s << k << u"a\u2028b\u2029c\uFEFF"_s;
    QTest::newRow("emoji and unpaired surrogates")
        << s << k << (u"時計⏰😀 "_s + QChar(0xD800) + u"x"_s + QChar(0xDC00));
    QTest::newRow("looks like the end marker") << s << k << u"\n; end of Tavrin settings\n"_s;
    QTest::newRow("long value") << s << k << QString(100000, u'長');

    const QString v = u"値"_s;
    QTest::newRow("section with ] and =") << u"[a]=b]"_s << k << v;
    QTest::newRow("section with line break and spaces") << u" 位\n置 "_s << k << v;
    QTest::newRow("empty section and key") << u""_s << u""_s << v;
    QTest::newRow("key with =") << s << u"a=b"_s << u"=c"_s;
    QTest::newRow("key starting with [") << s << u"[部品]"_s << v;
    QTest::newRow("key starting with ;") << s << u"; end of Tavrin settings"_s << v;
    QTest::newRow("key starting with #") << s << u"#1"_s << v;
    QTest::newRow("key with spaces at ends and \\") << s << u" \\k\\ "_s << u" "_s;
    QTest::newRow("key with tab and CR LF") << s << u"a\tb\r\nc"_s << v;
}

void TestSettingsStore::valuesAndNamesComeBackExactly()
{
    QFETCH(QString, section);
    QFETCH(QString, key);
    QFETCH(QString, value);
    QTemporaryDir tmp;
    Store store = Store::atPath(tmp.filePath(u"Tavrin.ini"_s));
    const QString absent = u"(absent)"_s;

    QVERIFY(store.write(section, key, u"前の値"_s));
    QVERIFY(store.write(section, key, value));
    QCOMPARE(store.read(section, key, absent), value);
    QCOMPARE(Store::atPath(store.filePath()).read(section, key, absent), value);

    // Still one line per key: header, section, key.
    const QByteArray bytes = fileBytes(store.filePath());
    QCOMPARE(bytes.count('\n'), 3);
    QVERIFY(!bytes.contains('\r'));
    // Nor anything an editor takes for a line end or does not show: those are written as escapes.
    static const QRegularExpression unseen(
        u"[\\x{0}-\\x{9}\\x{B}-\\x{1F}\\x{7F}-\\x{9F}\\x{2028}\\x{2029}\\x{FEFF}]"_s);
    QCOMPARE(unseen.match(QString::fromUtf8(bytes)).captured(), QString());
}

// Fixes the exact form of the file. Sections stand in the order they were first written with a
// blank line between them, and a new key goes to the end of its section: the height, saved last,
// still lands under 位置 right after the width.
void TestSettingsStore::fileReadsAsWritten()
{
    QTemporaryDir tmp;
    Store store = Store::atPath(tmp.filePath(u"Tavrin.ini"_s));
    QVERIFY(store.write(keys::kPlace, keys::kWidth, u"3072"_s));
    QVERIFY(store.write(keys::kStartUp, keys::kTitle1, u"昼食"_s));
    QVERIFY(store.write(keys::kStartUp, keys::kDateFace, u"ＭＳ 明朝"_s));
    QVERIFY(store.write(keys::kStartUp, keys::kTitle2, u" 会議 = 10:00; [大] #1 \"x\" @ 100% \\ "_s));
    QVERIFY(store.write(keys::kStartUp, keys::kWarn1, u"一行目\r\n二行目"_s));
    QVERIFY(store.write(keys::kParts, keys::kGaugeColour, u"16711680"_s));
    QVERIFY(store.write(keys::kPlace, keys::kHeight, u"1500"_s));

    const QString expected =
        uR"(; Tavrin settings (UTF-8). Escapes: \\ \n \r \t \s (space) \= \[ \] \; \# \u{hex}
[位置]
横サイズ=3072
縦サイズ=1500

[Start_up]
txt1=昼食
Dfname=ＭＳ 明朝
txt2=\s会議 = 10:00; [大] #1 "x" @ 100% \\\s
警告1=一行目\r\n二行目

[部品]
GColor=16711680
)"_s;
    // Compares the whole text, so a changed header, a missing blank line or an added closing line
    // fails here too.
    QCOMPARE(QString::fromUtf8(fileBytes(store.filePath())), expected);
}

void TestSettingsStore::handWrittenFileReadsAsMeantAndKeepsItsLines_data()
{
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<QStringList>("reads"); // "section|key|value"; "<absent>" for no value

    QTest::newRow("no header, no end line") << QByteArray("[位置]\n横サイズ=4500\n上端=1200\n")
                                            << QStringList{u"位置|横サイズ|4500"_s, u"位置|上端|1200"_s};
    QTest::newRow("CR LF line ends") << QByteArray("[位置]\r\n横サイズ=4500\r\n上端=1200\r\n")
                                     << QStringList{u"位置|横サイズ|4500"_s, u"位置|上端|1200"_s};
    QTest::newRow("CR line ends, no line end at the end")
        << QByteArray("[位置]\r横サイズ=4500\r上端=1200")
        << QStringList{u"位置|横サイズ|4500"_s, u"位置|上端|1200"_s};
    QTest::newRow("byte-order mark") << QByteArray("\xEF\xBB\xBF[Start_up]\nS1h=7\n")
                                     << QStringList{u"start_up|s1h|7"_s};
    QTest::newRow("comment lines")
        << QByteArray("; mine\n[Start_up]\n# the hour\n  S1h = 7 \n;txt1=not this\n\t# nor this=x\n")
        << QStringList{u"Start_up|S1h|7"_s, u"Start_up|txt1|<absent>"_s, u"Start_up|# nor this|<absent>"_s};
    QTest::newRow("a stray line") << QByteArray("[Start_up]\nS1h=7\nremember lunch\ntxt1=昼食\n")
                                  << QStringList{u"Start_up|S1h|7"_s, u"Start_up|txt1|昼食"_s};
    QTest::newRow("heads with a comment, without ]")
        << QByteArray("[Start_up] ; options\nS1h=7\n[部品\nGTop=100\n")
        << QStringList{u"Start_up|S1h|7"_s, u"部品|GTop|100"_s, u"Start_up|GTop|<absent>"_s};
    QTest::newRow("keys before any section")
        << QByteArray("GTop=1\n[部品]\nGLeft=2\n")
        << QStringList{u"|GTop|1"_s, u"部品|GLeft|2"_s, u"部品|GTop|<absent>"_s};
    QTest::newRow("repeated section and key: the later one counts")
        << QByteArray("[Start_up]\nS1h=1\ntxt1=昼食\n\n[start_up]\ns1h=2\n")
        << QStringList{u"Start_up|S1h|2"_s, u"Start_up|txt1|昼食"_s};
    QTest::newRow("a backslash that starts no escape")
        << QByteArray("[Start_up]\ntxt1=C:\\dir\\x \\u{zz}\\\n")
        << QStringList{u"Start_up|txt1|C:\\dir\\x \\u{zz}\\"_s};
    QTest::newRow("code escapes, beyond 16 bits too")
        << QByteArray("[Start_up]\ntxt1=\\u{1F600}\\u{6642}\\u{20}\\u{D800}\n")
        << QStringList{u"Start_up|txt1|\U0001F600時 "_s + QChar(0xD800)};
    QTest::newRow("blank lines, tabs and spaces")
        << QByteArray("\n\n  [ Start_up ]  \n\n  S1h   =   7  \n\n\n[部品]\n\tGTop\t=\t5\t\n\n")
        << QStringList{u"Start_up|S1h|7"_s, u"部品|GTop|5"_s};
    QTest::newRow("written by an earlier version (header and end line)")
        << QByteArray("; Tavrin settings (UTF-8). Escapes: \\\\ \\n \\r \\t \\s (space) \\= \\[ \\] \\; \\# "
                      "\\u{hex}\n[位置]\n横サイズ=3072\n\n; end of Tavrin settings\n")
        << QStringList{u"位置|横サイズ|3072"_s};
}

// A file people wrote reads for what it says, and a save writes back every line of it, in order:
// comments, stray lines and keys nobody changed as they were typed.
void TestSettingsStore::handWrittenFileReadsAsMeantAndKeepsItsLines()
{
    QFETCH(QByteArray, file);
    QFETCH(QStringList, reads);
    QTemporaryDir tmp;
    const QString path = tmp.filePath(u"Tavrin.ini"_s);
    QVERIFY(putFile(path, file));
    // What the store reads for the names of `reads`, in its form.
    const auto readsOf = [&reads](const Store &store) {
        QStringList got;
        for (const QString &read : reads) {
            const QStringList parts = read.split(u'|');
            got += parts[0] + u'|' + parts[1] + u'|' + store.read(parts[0], parts[1], u"<absent>"_s);
        }
        return got;
    };
    Store store = Store::atPath(path);
    QCOMPARE(readsOf(store), reads);

    QVERIFY(store.write(keys::kStartUp, u"新しい"_s, u"1"_s));
    QCOMPARE(keptAside(tmp.path()), QStringList());
    QCOMPARE(readsOf(Store::atPath(path)), reads);
    QCOMPARE(Store::atPath(path).read(keys::kStartUp, u"新しい"_s, {}), u"1"_s);

    static const QRegularExpression lineEnd(u"\r\n|\n|\r"_s);
    const QStringList before =
        QString::fromUtf8(file.startsWith("\xEF\xBB\xBF") ? file.sliced(3) : file).split(lineEnd);
    const QStringList after = QString::fromUtf8(fileBytes(path)).split(u'\n');
    qsizetype at = 0;
    for (const QString &line : before) {
        if (line.trimmed().isEmpty() || line.startsWith(u"; Tavrin settings"_s) ||
            line == u"; end of Tavrin settings"_s)
            continue;
        at = after.indexOf(line, at);
        QVERIFY2(at >= 0, qPrintable(u"lost: "_s + line));
    }

    // The same lines with LF ends save to the same file: a CR LF is one line end, not two.
    QByteArray lf = file;
    lf.replace("\r\n", "\n").replace('\r', '\n');
    const QString lfPath = tmp.filePath(u"lf.ini"_s);
    QVERIFY(putFile(lfPath, lf));
    QVERIFY(Store::atPath(lfPath).write(keys::kStartUp, u"新しい"_s, u"1"_s));
    QCOMPARE(fileBytes(path), fileBytes(lfPath));

    // A later save changes its own line and nothing else.
    QVERIFY(store.write(keys::kStartUp, u"新しい"_s, u"2"_s));
    QCOMPARE(QString::fromUtf8(fileBytes(path)).split(u'\n').size(), after.size());
}

void TestSettingsStore::symbolicLinkStaysOne()
{
    // A settings file kept with other dotfiles and linked into place.
    QTemporaryDir tmp;
    QVERIFY(QDir().mkpath(tmp.filePath(u"dotfiles"_s)));
    const QString target = tmp.filePath(u"dotfiles/Tavrin.ini"_s);
    const QString path = tmp.filePath(u"Tavrin.ini"_s);
    QVERIFY(putFile(target, "[位置]\n横サイズ=4500\n"));
    // The first argument is what the link points to, the second is the link. A save that simply
    // renamed a new file onto path would replace the link and leave the real file with its old
    // content.
    QVERIFY(QFile::link(target, path));

    QVERIFY(Store::atPath(path).write(keys::kPlace, keys::kHeight, u"3600"_s));
    QVERIFY(QFileInfo(path).isSymLink());
    // Opened by the target's own path, so both the old key and the new one must be in the file
    // that the link leads to.
    const Store reopened = Store::atPath(target);
    QCOMPARE(reopened.read(keys::kPlace, keys::kWidth, {}), u"4500"_s);
    QCOMPARE(reopened.read(keys::kPlace, keys::kHeight, {}), u"3600"_s);
}

void TestSettingsStore::damagedFileGivesDefaultsAndIsKeptAside_data()
{
    QTest::addColumn<Damage>("damage");
    QTest::newRow("cut off inside a character") << Damage::CutInCharacter;
    QTest::newRow("a NUL byte") << Damage::Nul;
    QTest::newRow("random bytes") << Damage::RandomBytes;
    QTest::newRow("larger than 16 MiB") << Damage::TooLarge;
    QTest::newRow("directory in its place") << Damage::Directory;
    QTest::newRow("FIFO in its place") << Damage::Fifo;
    QTest::newRow("symbolic links in a loop") << Damage::LinkLoop;
}

// Nothing that stands at the settings path stops a read or a save: readers get their defaults, the
// user is told once where the file goes, and the next save keeps it beside the new file.
void TestSettingsStore::damagedFileGivesDefaultsAndIsKeptAside()
{
    QFETCH(Damage, damage);
    QTemporaryDir tmp;
    const QString path = tmp.filePath(u"Tavrin.ini"_s);
    Store store = Store::atPath(path);
    // The store reads the good file first and so holds its values. That makes the case harder:
    // once the file is damaged, it must not go on answering with them.
    QVERIFY(store.write(keys::kStartUp, keys::kTitle1, u"会議の準備"_s));
    QVERIFY(store.write(keys::kStartUp, keys::kHour1, u"12"_s));
    QCOMPARE(store.read(keys::kStartUp, keys::kTitle1, {}), u"会議の準備"_s);
    QCOMPARE(store.takeNotices(), QStringList());
    const QByteArray good = fileBytes(path);

    QByteArray damaged;
    switch (damage) {
    case Damage::CutInCharacter:
        // Each of these characters takes three bytes, so four bytes keep the first one whole and a
        // single byte of the second. The file ends inside a character, as after a write that was
        // cut off.
        damaged = good.left(good.indexOf("会議") + 4);
        break;
    case Damage::Nul:
        damaged = good;
        // Everything around the NUL is still valid UTF-8, so this row fails only if the NUL itself
        // is not noticed.
        damaged.insert(damaged.indexOf("会議"), '\0');
        break;
    case Damage::RandomBytes:
        for (int i = 0; i < 300; ++i)
            damaged += char(QRandomGenerator::global()->bounded(256));
        damaged += "\xff"; // never UTF-8
        break;
    case Damage::TooLarge:
        // The added semicolons form one long comment line, so the text would be valid. Only its
        // size, one MiB over the limit, makes it unacceptable.
        damaged = good + QByteArray(17 * 1024 * 1024, ';');
        break;
    case Damage::Directory:
    case Damage::Fifo:
    case Damage::LinkLoop:
        break;
    }
    // The path has to be free: a folder, a FIFO or a link cannot be created where a file already
    // stands.
    QVERIFY(QFile::remove(path));
    switch (damage) {
    case Damage::Directory:
        // Making the inner folder makes the outer one at the settings path with it. Its content
        // shows later that the folder was moved whole.
        QVERIFY(QDir().mkpath(path + u"/inside"_s));
        break;
    case Damage::Fifo:
        // Opening a FIFO for reading normally waits until someone opens it for writing. A store
        // that did so would hang here instead of giving defaults.
        QCOMPARE(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
        break;
    case Damage::LinkLoop:
        // Two links that point at each other, so following either never reaches a file and opening
        // it fails.
        QVERIFY(QFile::link(path + u".other"_s, path));
        QVERIFY(QFile::link(path, path + u".other"_s));
        break;
    default:
        QVERIFY(putFile(path, damaged));
    }

    // Readers get their defaults, reading touches nothing, and the user is told once.
    const QStringList before = entriesOf(tmp.path());
    QCOMPARE(store.read(keys::kStartUp, keys::kTitle1, u"昼食"_s), u"昼食"_s);
    // A fresh store, asked in another spelling, must give its default too. It cannot have kept
    // anything from before the damage.
    QCOMPARE(Store::atPath(path).read(u"start_up", u"s1h", u"9"_s), u"9"_s);
    QCOMPARE(entriesOf(tmp.path()), before);
    // Taking the notices also empties the list. After the next read it must stay empty, since the
    // same damage is told once and not at every read.
    const QStringList found = store.takeNotices();
    QCOMPARE(found.size(), 1);
    QVERIFY2(found.front().contains(path) && found.front().contains(u"Tavrin.ini.damaged-"_s),
             qUtf8Printable(found.front()));
    QCOMPARE(store.read(keys::kStartUp, keys::kTitle1, u"昼食"_s), u"昼食"_s);
    QCOMPARE(store.takeNotices(), QStringList());

    // The next write keeps the damaged file beside the new one, which holds just that write, and
    // says where it went.
    QVERIFY(store.write(keys::kStartUp, keys::kTitle2, u"夕食"_s));
    // One entry and no more: the save moved the damaged file away a single time, under a name that
    // holds the time of the move.
    const QStringList aside = keptAside(tmp.path());
    QCOMPARE(aside.size(), 1);
    const QString asidePath = tmp.filePath(aside.front());
    const QStringList told = store.takeNotices();
    QCOMPARE(told.size(), 1);
    QVERIFY2(told.front().contains(asidePath), qUtf8Printable(told.front()));
    switch (damage) {
    case Damage::Directory:
        QVERIFY(QFileInfo(asidePath + u"/inside"_s).isDir());
        break;
    case Damage::Fifo:
        // Checked by its kind and not by reading it, because reading a FIFO with no writer would
        // wait.
        QVERIFY(QFileInfo(asidePath).isFile() == false && QFileInfo(asidePath).exists());
        break;
    case Damage::LinkLoop:
        // The moved link still names its old partner. Asking where it points works on the link
        // itself, whereas asking whether it exists would follow it and fail.
        QCOMPARE(QFileInfo(asidePath).symLinkTarget(), path + u".other"_s);
        break;
    default:
        QVERIFY(fileBytes(asidePath) == damaged);
    }
    const Store reopened = Store::atPath(path);
    // The references let one loop go over both stores without copying either. The store that saw
    // the damage and a new one must agree, and nothing of the old file's values may reappear.
    for (const Store &reader : {std::cref(store), std::cref(reopened)}) {
        QCOMPARE(reader.read(keys::kStartUp, keys::kTitle2, {}), u"夕食"_s);
        QCOMPARE(reader.read(keys::kStartUp, keys::kTitle1, u"昼食"_s), u"昼食"_s);
    }
}

void TestSettingsStore::keptAsideFileNeverReplacesAnother()
{
    QTemporaryDir tmp;
    const QString path = tmp.filePath(u"Tavrin.ini"_s);
    // Earlier damaged files under every name this write could pick in the next seconds.
    const QDateTime now = QDateTime::currentDateTime();
    QStringList earlier;
    // The time in the name has a resolution of one second. Names for now and the next two seconds
    // are taken in advance, so the save finds its first choice occupied even if the clock moves on
    // in between.
    for (int s = 0; s < 3; ++s) {
        earlier += path + u".damaged-"_s + now.addSecs(s).toString(u"yyyyMMdd-HHmmss");
        QVERIFY(putFile(earlier.back(), "earlier"));
    }
    QVERIFY(putFile(path, "garbage\xff"));

    Store store = Store::atPath(path);
    QVERIFY(store.write(keys::kStartUp, keys::kHour1, u"12"_s));
    for (const QString &file : earlier)
        QCOMPARE(fileBytes(file), QByteArray("earlier"));
    const QStringList aside = keptAside(tmp.path());
    // Three earlier files and the one just moved aside. The pattern also accepts the extra number
    // that the new name needs, its plain form being taken.
    QCOMPARE(aside.size(), 4);
    int garbage = 0;
    for (const QString &name : aside)
        garbage += fileBytes(tmp.filePath(name)) == "garbage\xff";
    // Exactly one of the four holds the damaged bytes, so the move neither lost them nor wrote
    // over an earlier file.
    QCOMPARE(garbage, 1);
}

void TestSettingsStore::failedSaveKeepsWhatWasStored_data()
{
    QTest::addColumn<SaveBlock>("block");
    QTest::addColumn<int>("size");      // bytes of the file the save would write
    QTest::addColumn<QString>("words"); // the reason the message must give
    QTest::addColumn<int>("error");     // errno whose system text follows it, or 0

    // Permission bits do not stop root, so root gets a file system mounted read-only and another
    // user a folder without write permission. The message and errno to expect differ accordingly.
    const bool root = ::geteuid() == 0;
    QTest::newRow("read-only folder")
        << SaveBlock::ReadOnlyDirectory << 300
        << (root ? u"読み取り専用の場所です"_s : u"アクセスする権限がありません"_s)
        << (root ? EROFS : EACCES);
    // The lock is held by this very process, so the message must name its own PID. No system call
    // fails here, hence no errno.
    QTest::newRow("lock held by a live process")
        << SaveBlock::LockHeld << 300 << u"PID "_s + QString::number(::getpid()) << 0;
    // Sizes of ordinary settings files, each beyond what the disk or the limit leaves by less than
    // a page; and one far larger.
    for (const int size : {300, 4100, 9000, 12288, 65536}) {
        const QByteArray bytes = QByteArray::number(size);
        QTest::newRow("full disk, " + bytes + " bytes")
            << SaveBlock::FullDisk << size << u"ディスクの空きが足りません"_s << ENOSPC;
        QTest::newRow("file size limit, " + bytes + " bytes")
            << SaveBlock::FileSizeLimit << size << u"ファイルが大きすぎます"_s << EFBIG;
    }
}

void TestSettingsStore::failedSaveKeepsWhatWasStored()
{
    QFETCH(SaveBlock, block);
    QFETCH(int, size);
    QFETCH(QString, words);
    QFETCH(int, error);
    QTemporaryDir tmp;
    const QString dir = tmp.filePath(u"cfg"_s);
    QVERIFY(QDir().mkpath(dir));
    // Made only for the rows that need a mount, and declared after tmp so that it is destroyed
    // before the folder it is mounted in.
    std::optional<SmallTmpfs> tmpfs;
    const bool root = ::geteuid() == 0;
    // A full disk always needs a small file system; a read-only folder needs one just for root.
    // Where mounting is not possible, the row is skipped rather than failed.
    if (block == SaveBlock::FullDisk || (block == SaveBlock::ReadOnlyDirectory && root)) {
        tmpfs.emplace(dir);
        if (!tmpfs->mounted())
            QSKIP("cannot mount a tmpfs here (needs root)");
    }
    const QString path = dir + u"/Tavrin.ini"_s;
    Store store = Store::atPath(path);
    QVERIFY(store.write(keys::kParts, keys::kGaugeColour, u"16711680"_s));
    // The length of the value below is worked out from this. A new section with one key adds 18
    // bytes of its own, blank line and line ends included, and each x adds one, which brings the
    // file to the size asked for.
    const QByteArray before = fileBytes(path);
    // The value that makes the file `size` bytes: a new section and key after what is there.
    const QString value(size - before.size() - qsizetype(sizeof("\n[Start_up]\ntxt1=\n") - 1), u'x');

    std::optional<QLockFile> heldLock;
    std::optional<FileSizeLimit> sizeLimit;
    // Rounds down from one byte less, so that a size of whole pages is not counted as fitting. 300
    // gives 0, 4100 gives 1, 9000 and 12288 give 2, and 65536 gives 15.
    const int wholePages = (size - 1) / 4096; // what fits of the new file
    switch (block) {
    case SaveBlock::ReadOnlyDirectory:
        if (tmpfs)
            QVERIFY(tmpfs->makeReadOnly());
        else
            QVERIFY(QFile::setPermissions(dir, QFile::ReadOwner | QFile::ExeOwner));
        break;
    case SaveBlock::FullDisk:
        // Room for the lock file and for the new file's first pages, not for all of it.
        QVERIFY(tmpfs->fillLeaving(1 + wholePages));
        break;
    case SaveBlock::FileSizeLimit:
        // Allows the whole pages, or half the size when there are none: 4096 bytes for a file of
        // 4100, but 150 for one of 300, where zero would not even leave room for small files such
        // as the lock.
        sizeLimit.emplace(wholePages > 0 ? rlim_t(wholePages) * 4096 : rlim_t(size / 2));
        QVERIFY(sizeLimit->set());
        break;
    case SaveBlock::LockHeld:
        heldLock.emplace(path + u".lock"_s);
        // QLockFile refuses a lock that is already taken even within one process, so no second
        // process is needed to hold it.
        QVERIFY(heldLock->tryLock(std::chrono::milliseconds(0)));
        break;
    }

    const WriteResult result = store.write(keys::kStartUp, keys::kTitle1, value);
    // The limit applies to the whole process, the test's own output included, so it is lifted
    // before any check can print something.
    sizeLimit.reset();
    // Write permission comes back before the checks, whatever they find: the second save needs it,
    // and so does the removal of the temporary folder.
    if (block == SaveBlock::ReadOnlyDirectory && !tmpfs)
        QFile::setPermissions(dir, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    QVERIFY(!result);
    QVERIFY2(result.error.contains(words), qUtf8Printable(result.error));
    // Rows with an errno must also quote the system's text for it, in full-width brackets right
    // after the reason. The held lock has none and is left out.
    if (error)
        QVERIFY2(result.error.contains(words + u"（"_s + qt_error_string(error) + u"）"_s),
                 qUtf8Printable(result.error));

    QCOMPARE(fileBytes(path), before);
    // The store that tried to save must not keep the refused value in memory either; it still
    // answers with the default.
    QCOMPARE(store.read(keys::kStartUp, keys::kTitle1, u"昼食"_s), u"昼食"_s);
    QCOMPARE(Store::atPath(path).read(keys::kParts, keys::kGaugeColour, {}), u"16711680"_s);
    QCOMPARE(keptAside(dir), QStringList());
    QCOMPARE(entriesOf(dir).filter(QRegularExpression(u"^Tavrin\\.ini\\.\\w{6}$"_s)), QStringList());

    // Once there is room again, the same save lands whole.
    heldLock.reset();
    if (tmpfs) {
        if (block == SaveBlock::ReadOnlyDirectory)
            return; // a read-only tmpfs stays so
        QVERIFY(tmpfs->empty());
    }
    QVERIFY(store.write(keys::kStartUp, keys::kTitle1, value));
    QCOMPARE(Store::atPath(path).read(keys::kStartUp, keys::kTitle1, {}), value);
    // Confirms the arithmetic above as well: had the file come out smaller, the limits of this row
    // would not have cut it where they were meant to.
    QCOMPARE(fileBytes(path).size(), size);
}

void TestSettingsStore::shiftJisFileReadsAsMeantAndIsSavedAsUtf8()
{
    QTemporaryDir tmp;
    const QString path = tmp.filePath(u"Tavrin.ini"_s);
    // "; 予定" and txt1=昼食①～ as an older Japanese editor saves them (CP932).
    const QByteArray shiftJis(
        "; \x97\x5c\x92\xe8\r\n[Start_up]\r\ntxt1=\x92\x8b\x90\x48\x87\x40\x81\x60\r\nS1h=7\r\n");
    QVERIFY(putFile(path, shiftJis));
    Store store = Store::atPath(path);
    // The circled digit is in CP932 but not in the basic Japanese character set, and the wave dash
    // is mapped differently by different Shift_JIS tables. Both come back right only with the
    // table named above.
    QCOMPARE(store.read(keys::kStartUp, keys::kTitle1, {}), u"昼食①～"_s);
    QCOMPARE(store.read(keys::kStartUp, keys::kHour1, {}), u"7"_s);
    const QStringList found = store.takeNotices();
    // Reading tells the user about the encoding once, as it does for damage, but the values are
    // used and not replaced by defaults.
    QCOMPARE(found.size(), 1);
    QVERIFY2(found.front().contains(u"Shift_JIS"_s) && found.front().contains(u"UTF-8"_s),
             qUtf8Printable(found.front()));
    QCOMPARE(store.takeNotices(), QStringList());

    // Saving what it holds already saves nothing; a change writes UTF-8, the original kept beside.
    QVERIFY(store.write(keys::kStartUp, keys::kHour1, u"7"_s));
    // Byte for byte the old file: a write that changes no value must not convert it in passing.
    QCOMPARE(fileBytes(path), shiftJis);
    QVERIFY(store.write(keys::kStartUp, keys::kHour1, u"8"_s));
    const QStringList original =
        entriesOf(tmp.path()).filter(QRegularExpression(u"^Tavrin\\.ini\\.shift_jis-\\d{8}-\\d{6}$"_s));
    QCOMPARE(original.size(), 1);
    // What is kept beside the new file is the original in its old encoding, so nothing is lost
    // should the conversion have misread a character.
    QCOMPARE(fileBytes(tmp.filePath(original.front())), shiftJis);
    const QString written = QString::fromUtf8(fileBytes(path));
    // Comments are converted along with the values; copying their old bytes into a UTF-8 file
    // would make the new file unreadable.
    QVERIFY2(written.contains(u"; 予定"_s) && written.contains(u"txt1=昼食①～"_s), qUtf8Printable(written));
    const QStringList told = store.takeNotices();
    QCOMPARE(told.size(), 1);
    QVERIFY2(told.front().contains(tmp.filePath(original.front())), qUtf8Printable(told.front()));
    QCOMPARE(Store::atPath(path).read(keys::kStartUp, keys::kTitle1, {}), u"昼食①～"_s);
    QCOMPARE(Store::atPath(path).read(keys::kStartUp, keys::kHour1, {}), u"8"_s);
}

void TestSettingsStore::whatIsNoLockIsRefusedAtOnce_data()
{
    QTest::addColumn<AtTheLock>("atTheLock");
    QTest::addColumn<QString>("words"); // what the message must say it is
    // Opening a FIFO would wait for a writer that never comes.
    QTest::newRow("FIFO") << AtTheLock::Fifo << u"ファイルではなく名前付きパイプ（FIFO）なので"_s;
    QTest::newRow("folder") << AtTheLock::Folder << u"ファイルではなくフォルダなので"_s;
    // Every try to take it would fail, until the wait ran out.
    QTest::newRow("symbolic links in a loop")
        << AtTheLock::LinkLoop
        << u"シンボリックリンクが輪になっています（"_s + qt_error_string(ELOOP) + u'）';
}

// What stands at the lock's path and can be no lock makes a save fail at once, saying what it is;
// the save lands once it is gone.
void TestSettingsStore::whatIsNoLockIsRefusedAtOnce()
{
    QFETCH(AtTheLock, atTheLock);
    QFETCH(QString, words);
    SavedStore saved;
    QVERIFY(saved.ok);
    const QString &path = saved.path;
    Store &store = saved.store;
    const QByteArray before = fileBytes(path);
    const QString lockPath = path + u".lock"_s;
    const QByteArray lock = QFile::encodeName(lockPath);
    switch (atTheLock) {
    case AtTheLock::Fifo:
        QCOMPARE(::mkfifo(lock.constData(), 0600), 0);
        break;
    case AtTheLock::Folder:
        QVERIFY(QDir().mkdir(lockPath));
        break;
    case AtTheLock::LinkLoop:
        QVERIFY(QFile::link(lockPath + u".other"_s, lockPath));
        QVERIFY(QFile::link(lockPath, lockPath + u".other"_s));
        break;
    }

    const WriteResult result = store.write(keys::kStartUp, keys::kTitle1, u"会議"_s);
    QVERIFY(!result);
    QVERIFY2(result.error.contains(lockPath) && result.error.contains(words) &&
                 result.error.contains(u"取り除いてから"_s),
             qUtf8Printable(result.error));
    QCOMPARE(fileBytes(path), before);

    QVERIFY(QFile::remove(lockPath) || QDir().rmdir(lockPath));
    QVERIFY(store.write(keys::kStartUp, keys::kTitle1, u"会議"_s));
}

void TestSettingsStore::failingCallIsToldAndChangesNothing_data()
{
    QTest::addColumn<Fault>("fault");
    QTest::addColumn<QString>("words");   // the reason the message must give
    QTest::addColumn<QByteArray>("file"); // what the settings file holds; empty: what the store saved
    const QByteArray saved;
    const QByteArray damaged("garbage\xff");
    const QByteArray shiftJis("[Start_up]\r\ntxt1=\x92\x8b\x90\x48\r\n"); // 昼食 in CP932
    QTest::newRow("rename across file systems (a file bind-mounted alone)")
        << Fault::RenameAcrossFileSystems << u"別のファイルシステムにある"_s << saved;
    QTest::newRow("rename of a busy file (a mount point)") << Fault::RenameBusy << u"使用中"_s << saved;
    QTest::newRow("permissions refused") << Fault::ModeRefused << u"元のアクセス権 0640"_s << saved;
    QTest::newRow("sync fails") << Fault::SyncFails << u"ディスクの読み書きに失敗しました"_s << saved;
    QTest::newRow("close fails (a network file system)")
        << Fault::CloseFails << u"ディスクの読み書きに失敗しました"_s << saved;
    QTest::newRow("no temporary file") << Fault::NoTemporary << u"ディスクの空きが足りません"_s << saved;
    QTest::newRow("damaged file cannot be moved aside")
        << Fault::AsideRefused << u"退避できない"_s << damaged;
    // The old file was moved aside already when the new one cannot take its place: it goes back.
    QTest::newRow("rename fails after the damaged file was moved aside")
        << Fault::RenameAcrossFileSystems << u"別のファイルシステムにある"_s << damaged;
    QTest::newRow("rename fails after the Shift_JIS file was moved aside")
        << Fault::RenameBusy << u"使用中"_s << shiftJis;
}

// Every call of a save that fails is told in Japanese, leaves the file as it was, and leaves no
// temporary file behind; the same save lands once the call works again.
void TestSettingsStore::failingCallIsToldAndChangesNothing()
{
    QFETCH(Fault, fault);
    QFETCH(QString, words);
    QFETCH(QByteArray, file);
    SavedStore saved;
    QVERIFY(saved.ok);
    const QString &path = saved.path;
    Store &store = saved.store;
    QVERIFY(QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup));
    if (!file.isEmpty())
        QVERIFY(putFile(path, file));
    const QByteArray before = fileBytes(path);
    const QStringList entries = entriesOf(saved.tmp.path());

    WriteResult result;
    {
        using Table = sys::Table;
        std::optional<ReplacedCall<int (*)(const char *, const char *)>> rename;
        std::optional<ReplacedCall<int (*)(int, mode_t)>> mode;
        std::optional<ReplacedCall<int (*)(int)>> fd;
        std::optional<ReplacedCall<int (*)(char *, int)>> temporary;
        switch (fault) {
        case Fault::RenameAcrossFileSystems:
            rename.emplace(&Table::rename, [](const char *, const char *) { return errno = EXDEV, -1; });
            break;
        case Fault::RenameBusy:
            rename.emplace(&Table::rename, [](const char *, const char *) { return errno = EBUSY, -1; });
            break;
        case Fault::ModeRefused:
            mode.emplace(&Table::fchmod, [](int, mode_t) { return errno = EPERM, -1; });
            break;
        case Fault::SyncFails:
            fd.emplace(&Table::fdatasync, [](int) { return errno = EIO, -1; });
            break;
        case Fault::CloseFails:
            fd.emplace(&Table::close, [](int f) { return ::close(f), errno = EIO, -1; });
            break;
        case Fault::NoTemporary:
            temporary.emplace(&Table::mkostemp, [](char *, int) { return errno = ENOSPC, -1; });
            break;
        case Fault::AsideRefused:
            rename.emplace(&Table::renameNoReplace,
                           [](const char *, const char *) { return errno = EACCES, -1; });
            break;
        }
        result = store.write(keys::kStartUp, keys::kTitle1, u"会議"_s);
    }
    QVERIFY(!result);
    QVERIFY2(result.error.contains(words) && result.error.contains(path), qUtf8Printable(result.error));
    QCOMPARE(fileBytes(path), before);
    QCOMPARE(temporaries(saved.tmp.path()), QStringList());
    QCOMPARE(keptAside(saved.tmp.path()), QStringList());
    QCOMPARE(entriesOf(saved.tmp.path()), entries);

    QVERIFY(store.write(keys::kStartUp, keys::kTitle1, u"会議"_s));
    QCOMPARE(Store::atPath(path).read(keys::kStartUp, keys::kTitle1, {}), u"会議"_s);
}

void TestSettingsStore::unprivilegedWriterIsToldWhatItMayNot_data()
{
    QTest::addColumn<Unprivileged>("setting");
    QTest::newRow("unreadable file: defaults, kept aside") << Unprivileged::UnreadableFile;
    QTest::newRow("read-only file: left as it is") << Unprivileged::ReadOnlyFile;
    QTest::newRow("read-only folder") << Unprivileged::ReadOnlyFolder;
    // A lock held that names a process which is gone, or one of another user, which the writer may
    // not signal: the message tells the two apart.
    QTest::newRow("lock of a process that is gone") << Unprivileged::LockOfAProcessGone;
    QTest::newRow("lock of another user's live process") << Unprivileged::LockOfAnotherUser;
}

// What only a user without privileges meets, run through a child of such a user when the tests run
// as root (who may read and write anything).
void TestSettingsStore::unprivilegedWriterIsToldWhatItMayNot()
{
    QFETCH(Unprivileged, setting);
    const bool root = ::geteuid() == 0;
    constexpr uid_t kNobody = 65534;
    QTemporaryDir tmp;
    QVERIFY(QFile::setPermissions(tmp.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner |
                                                  QFile::ExeGroup | QFile::ExeOther));
    const QString dir = tmp.filePath(u"cfg"_s);
    QVERIFY(QDir().mkpath(dir));
    const QString path = dir + u"/Tavrin.ini"_s;
    const QByteArray good("[Start_up]\ns1h=7\n");
    QVERIFY(putFile(path, good));
    if (root) {
        for (const QString &p : {dir, path})
            QCOMPARE(::chown(QFile::encodeName(p).constData(), kNobody, kNobody), 0);
    }
    const auto run = [&](const QStringList &args, QByteArray *output) {
        QProcess child;
        QStringList command = args;
        QString program = QCoreApplication::applicationFilePath();
        if (root) {
            command =
                QStringList{u"--reuid=65534"_s, u"--regid=65534"_s, u"--clear-groups"_s, u"--"_s, program} +
                args;
            program = u"setpriv"_s;
        }
        child.start(program, command);
        if (!child.waitForFinished(30000))
            return -1;
        *output = child.readAllStandardOutput() + child.readAllStandardError();
        return child.exitStatus() == QProcess::NormalExit ? child.exitCode() : -1;
    };
    using P = QFile::Permission;
    QByteArray output;
    switch (setting) {
    case Unprivileged::UnreadableFile:
        QVERIFY(QFile::setPermissions(path, {}));
        QCOMPARE(run({QString::fromLatin1(kReadOne), path, u"start_up"_s, u"S1H"_s, u"9"_s}, &output), 0);
        QCOMPARE(output, QByteArray("9"));
        QCOMPARE(run({QString::fromLatin1(kWriteOne), path, u"Start_up"_s, u"txt2"_s, u"夕食"_s}, &output),
                 0);
        QCOMPARE(keptAside(dir).size(), 1);
        QCOMPARE(fileBytes(dir + u'/' + keptAside(dir).front()), good);
        QCOMPARE(Store::atPath(path).read(keys::kStartUp, keys::kTitle2, {}), u"夕食"_s);
        return;
    case Unprivileged::ReadOnlyFile:
        QVERIFY(QFile::setPermissions(path, P::ReadOwner | P::ReadGroup | P::ReadOther));
        break;
    case Unprivileged::ReadOnlyFolder:
        QVERIFY(QFile::setPermissions(dir, P::ReadOwner | P::ExeOwner));
        break;
    case Unprivileged::LockOfAProcessGone:
    case Unprivileged::LockOfAnotherUser: {
        const bool gone = setting == Unprivileged::LockOfAProcessGone;
        qint64 holder = 1; // init, of root
        if (gone) {
            QProcess ended;
            ended.start(u"true"_s, {});
            QVERIFY(ended.waitForStarted());
            holder = ended.processId();
            QVERIFY(ended.waitForFinished());
        } else if (QFileInfo(u"/proc/1"_s).ownerId() == (root ? kNobody : ::geteuid())) {
            QSKIP("process 1 is the writer's own here");
        }
        // Held by this process (a file lock on it), it names the holder in its first line.
        const QString lockPath = path + u".lock"_s;
        QLockFile held(lockPath);
        QVERIFY(held.tryLock(std::chrono::milliseconds(0)));
        const QByteArray info = fileBytes(lockPath);
        QVERIFY(putFile(lockPath, QByteArray::number(holder) + info.sliced(info.indexOf('\n'))));
        QVERIFY(QFile::setPermissions(lockPath, P::ReadOwner | P::WriteOwner | P::ReadGroup | P::ReadOther));
        QCOMPARE(run({QString::fromLatin1(kWriteOne), path, u"Start_up"_s, u"txt2"_s, u"夕食"_s}, &output),
                 1);
        const QByteArray words = gone ? "古いロック" : "保存し続けている";
        QVERIFY2(output.contains(words) && output.contains(QFile::encodeName(lockPath.chopped(5))),
                 output.constData());
        if (!gone)
            QVERIFY2(output.contains("PID 1"), output.constData());
        QCOMPARE(fileBytes(path), good);
        return;
    }
    }
    QCOMPARE(run({QString::fromLatin1(kWriteOne), path, u"Start_up"_s, u"txt2"_s, u"夕食"_s}, &output), 1);
    QVERIFY2(output.contains("アクセスする権限がありません"), output.constData());
    QVERIFY(QFile::setPermissions(dir, P::ReadOwner | P::WriteOwner | P::ExeOwner));
    QCOMPARE(fileBytes(path), good);
    QCOMPARE(entriesOf(dir), QStringList{u"Tavrin.ini"_s});
}

void TestSettingsStore::permissionsAreKeptAndNewOnesPrivate()
{
    QTemporaryDir tmp;
    // What the store makes is the user's alone.
    const QString folder = tmp.filePath(u"config/Tavrin"_s);
    const QString path = folder + u"/Tavrin.ini"_s;
    Store store = Store::atPath(path);
    QVERIFY(store.write(keys::kStartUp, keys::kTitle1, u"昼食"_s));
    using P = QFile::Permission;
    // For a file owned by the current user Qt reports the owner's rights twice, as Owner and as
    // User. Both sets are needed here for what is mode 0700.
    const auto owner = P::ReadOwner | P::WriteOwner | P::ExeOwner | P::ReadUser | P::WriteUser | P::ExeUser;
    QCOMPARE(QFileInfo(tmp.filePath(u"config"_s)).permissions(), owner);
    QCOMPARE(QFileInfo(folder).permissions(), owner);
    // The same without the execute bits, which is mode 0600 for the file itself.
    QCOMPARE(QFileInfo(path).permissions(), owner & ~(P::ExeOwner | P::ExeUser));

    // A file its user shared stays shared.
    const auto shared = P::ReadOwner | P::WriteOwner | P::ReadUser | P::WriteUser | P::ReadGroup;
    // Mode 0640. The save after it replaces the file by a new one, so the group's right to read
    // survives only if the store copies the mode.
    QVERIFY(QFile::setPermissions(path, shared));
    QVERIFY(store.write(keys::kStartUp, keys::kTitle1, u"会議"_s));
    QCOMPARE(Store::atPath(path).read(keys::kStartUp, keys::kTitle1, {}), u"会議"_s);
    QCOMPARE(QFileInfo(path).permissions(), shared);
}

void TestSettingsStore::unchangedWriteWaitsForNoLock()
{
    SavedStore saved;
    QVERIFY(saved.ok);
    const QString &path = saved.path;
    Store &store = saved.store;
    QLockFile held(path + u".lock"_s);
    // Held to the end of the test, so a save that tried to take the lock would fail and name it.
    QVERIFY(held.tryLock(std::chrono::milliseconds(0)));
    // The file holds it already: nothing to save, so another's lock is no reason to fail.
    const Change same[] = {{keys::kStartUp, u"TXT1"_s, u"昼食"_s}};
    // The key is spelled in capitals and the value is the stored one. Finding nothing to save
    // therefore takes the comparison regardless of case, before the lock is asked for.
    const WriteResult result = store.write(same);
    QVERIFY2(result, qUtf8Printable(result.error));
}

namespace {
// Which descriptor `fd` reads, by its path.
QString pathOf(int fd)
{
    // The system keeps a link to the opened file under each descriptor's number. This lets a
    // replaced read(), which gets a number only, decide by path whether to fail.
    return QFile::symLinkTarget(u"/proc/self/fd/"_s + QString::number(fd));
}
} // namespace

void TestSettingsStore::runningOutOfMemoryLeaksNoDescriptor()
{
    SavedStore saved;
    QVERIFY(saved.ok);
    const QString &path = saved.path;
    Store &store = saved.store;
    // Named like one of the store's temporaries, empty and an hour old, so the next save will want
    // to look into it before removing it.
    const QString leftover = saved.tmp.filePath(u"Tavrin.ini.somira-tmp-aB3dE9"_s);
    QVERIFY(putFile(leftover, QByteArray()));
    QVERIFY(age(leftover, 3600));
    // The baseline for the checks below. It is taken before any read fails, with the store already
    // set up.
    const int before = openDescriptors();
    {
        // Reading the settings file, or a leftover, runs out of memory.
        static QString *failing;
        QString failingPath = path;
        // The replacement has to be a plain function, so its lambda cannot capture anything. The
        // static pointer hands it the path, and changing failingPath later redirects the failure
        // without replacing the call again.
        failing = &failingPath;
        // Throws for the one chosen file and passes every other read on to the real call. The
        // exception starts while the store has the file open, which is just where a descriptor
        // could be left behind.
        const ReplacedCall read(&sys::Table::read, [](int fd, void *buffer, size_t size) -> ssize_t {
            if (pathOf(fd) == *failing)
                throw std::bad_alloc();
            return sys::system().read(fd, buffer, size);
        });
        // Five rounds, so a leak of one descriptor per read adds up to a clear difference.
        for (int i = 0; i < 5; ++i) {
            QVERIFY(putFile(path, "[Start_up]\ntxt1=" + QByteArray::number(i) + "\n")); // read anew
            QCOMPARE(store.read(keys::kStartUp, keys::kTitle1, u"既定"_s), u"昼食"_s);  // what it saw last
        }
        QCOMPARE(openDescriptors(), before);

        // A save whose tidying up runs out of memory is still a save, and told as one.
        failingPath = leftover;
        // The settings file can be read again; only the leftover fails now. The new value is in
        // place by the time old temporaries are looked at, so an error there must not turn the
        // result into a failure.
        const WriteResult result = store.write(keys::kStartUp, keys::kTitle1, u"会議"_s);
        QVERIFY2(result, qUtf8Printable(result.error));
        QCOMPARE(openDescriptors(), before);
    }
    QCOMPARE(Store::atPath(path).read(keys::kStartUp, keys::kTitle1, {}), u"会議"_s);
}

// A save is on the disk before it is reported: the new file's data synced before it takes the old
// one's place, and the folder synced after, so that the rename survives a power cut.
void TestSettingsStore::saveIsSyncedAroundItsRename()
{
    SavedStore saved;
    QVERIFY(saved.ok);
    static QStringList *calls;
    QStringList recorded;
    calls = &recorded;
    using Table = sys::Table;
    const ReplacedCall fdatasync(&Table::fdatasync, [](int fd) {
        *calls += u"fdatasync "_s + pathOf(fd);
        return sys::system().fdatasync(fd);
    });
    const ReplacedCall rename(&Table::rename, [](const char *from, const char *to) {
        *calls += u"rename "_s + QFile::decodeName(from) + u' ' + QFile::decodeName(to);
        return sys::system().rename(from, to);
    });
    const ReplacedCall fsync(&Table::fsync, [](int fd) {
        *calls += u"fsync "_s + pathOf(fd);
        return sys::system().fsync(fd);
    });
    QVERIFY(saved.store.write(keys::kStartUp, keys::kTitle1, u"会議"_s));

    const QString folder = QFileInfo(saved.tmp.path()).canonicalFilePath();
    const QString path = folder + u"/Tavrin.ini"_s;
    QCOMPARE(recorded.size(), 3);
    QVERIFY2(recorded[0].startsWith(u"fdatasync "_s + path + u".somira-tmp-"_s), qPrintable(recorded[0]));
    const QString temporary = recorded[0].sliced(sizeof("fdatasync ") - 1);
    QCOMPARE(recorded[1], u"rename "_s + temporary + u' ' + path);
    QCOMPARE(recorded[2], u"fsync "_s + folder);
}

void TestSettingsStore::batchStoresAllOrNothing()
{
    QTemporaryDir tmp;
    const QString path = tmp.filePath(u"Tavrin.ini"_s);
    Store store = Store::atPath(path);
    QVERIFY(store.write(keys::kStartUp, keys::kTitle1, u"昼食"_s));
    const QByteArray before = fileBytes(path);

    // Like the properties' OK: many keys, the first few of which would fit where all do not.
    std::vector<Change> changes;
    // Fifteen values of 400 bytes make 6000, more than the 4096 allowed below, while the first
    // handful would fit. A store that wrote key by key would leave those behind.
    for (int i = 0; i < 15; ++i)
        changes.emplace_back(keys::kStartUp, u"key"_s + QString::number(i), QString(400, QChar(u'a' + i)));
    changes.emplace_back(keys::kParts, keys::kGaugeColour, u"255"_s);
    changes.emplace_back(keys::kStartUp, keys::kTitle1, u"会議"_s);
    changes.emplace_back(keys::kStartUp, u"TXT1"_s, u"夕食"_s); // the later change of a key wins
    {
        // Applies to the block only. The checks after it, and the second attempt with the same
        // changes, run without a limit.
        FileSizeLimit limit(4096);
        QVERIFY(limit.set());
        const WriteResult result = store.write(changes);
        QVERIFY(!result);
        QVERIFY2(result.error.contains(u"ファイルが大きすぎます"_s), qUtf8Printable(result.error));
    }
    QCOMPARE(fileBytes(path), before);
    const Store other = Store::atPath(path);
    // The store that failed and a fresh one must agree that nothing of the batch arrived, neither
    // its first key nor the overwritten title.
    for (const Store &reader : {std::cref(store), std::cref(other)}) {
        QCOMPARE(reader.read(keys::kStartUp, u"key0"_s, u"<absent>"_s), u"<absent>"_s);
        QCOMPARE(reader.read(keys::kParts, keys::kGaugeColour, u"<absent>"_s), u"<absent>"_s);
        QCOMPARE(reader.read(keys::kStartUp, keys::kTitle1, {}), u"昼食"_s);
    }

    QVERIFY(store.write(changes));
    const Store reopened = Store::atPath(path);
    for (int i = 0; i < 15; ++i)
        QCOMPARE(reopened.read(keys::kStartUp, u"key"_s + QString::number(i), {}),
                 QString(400, QChar(u'a' + i)));
    QCOMPARE(reopened.read(keys::kParts, keys::kGaugeColour, {}), u"255"_s);
    // The batch sets this title twice, in two spellings. The last entry wins, so the result is the
    // third of its values and not the one in the middle.
    QCOMPARE(reopened.read(keys::kStartUp, keys::kTitle1, {}), u"夕食"_s);
}

void TestSettingsStore::passingReadErrorLosesNothing()
{
    QTemporaryDir tmp;
    const QString path = tmp.filePath(u"Tavrin.ini"_s);
    Store store = Store::atPath(path);
    QVERIFY(store.write(keys::kPlace, keys::kLeft, u"1500"_s));
    QVERIFY(store.write(keys::kStartUp, keys::kTitle1, u"会議"_s));
    QCOMPARE(store.read(keys::kStartUp, keys::kTitle1, {}), u"会議"_s);
    // Written through another store, so the first one's view is out of date and its next read has
    // to open the file, which is about to become impossible.
    QVERIFY(Store::atPath(path).write(keys::kStartUp, keys::kTitle2, u"夕食"_s)); // the file is replaced
    const QByteArray before = fileBytes(path);
    {
        // No file can be opened: the store cannot read the new file, nor lock it to save.
        const DescriptorsUsedUp used;
        // Confirms that no descriptor is left; otherwise the reads below would succeed and prove
        // nothing.
        QVERIFY(used.usedUp());
        QCOMPARE(store.read(keys::kStartUp, keys::kTitle1, {}), u"会議"_s); // what it saw last
        // A store that has never read the file has nothing to fall back on, so it gives the
        // default, whereas the older one repeats what it knows.
        QCOMPARE(Store::atPath(path).read(keys::kStartUp, keys::kTitle1, u"昼食"_s), u"昼食"_s);
        const WriteResult result = store.write(keys::kParts, keys::kGaugeColour, u"255"_s);
        QVERIFY(!result);
        QVERIFY2(result.error.contains(u"開いているファイルが多すぎます"_s), qUtf8Printable(result.error));
    }
    QCOMPARE(fileBytes(path), before);
    QCOMPARE(store.read(keys::kStartUp, keys::kTitle2, {}), u"夕食"_s); // read again, now that it can

    QVERIFY(store.write(keys::kParts, keys::kGaugeColour, u"255"_s));
    const Store reopened = Store::atPath(path);
    // The first two keys were known to the store, the third was saved by another one, the last is
    // new. All four are there only if the save began from the file and not from the outdated view.
    QCOMPARE(reopened.read(keys::kPlace, keys::kLeft, {}), u"1500"_s);
    QCOMPARE(reopened.read(keys::kStartUp, keys::kTitle1, {}), u"会議"_s);
    QCOMPARE(reopened.read(keys::kStartUp, keys::kTitle2, {}), u"夕食"_s);
    QCOMPARE(reopened.read(keys::kParts, keys::kGaugeColour, {}), u"255"_s);
    // A file that could not be opened for a moment must not be treated as damaged and moved away.
    QCOMPARE(keptAside(tmp.path()), QStringList());
}

void TestSettingsStore::lockOfAWriterThatDiedIsTakenOver_data()
{
    QTest::addColumn<Death>("death");
    QTest::newRow("killed while making its lock (an empty lock)") << Death::MakingLock;
    QTest::newRow("killed while holding its lock") << Death::HoldingLock;
}

void TestSettingsStore::lockOfAWriterThatDiedIsTakenOver()
{
    QFETCH(Death, death);
    QTemporaryDir tmp;
    const QString path = tmp.filePath(u"Tavrin.ini"_s);
    Store store = Store::atPath(path);
    QVERIFY(store.write(keys::kStartUp, keys::kTitle1, u"昼食"_s));

    QProcess writer;
    // The child is this same binary. It makes the lock for the given path and kills itself, so no
    // destructor gets to remove the file.
    writer.start(QCoreApplication::applicationFilePath(),
                 {QString::fromLatin1(death == Death::MakingLock ? kDieMakingLock : kDieHoldingLock), path});
    QVERIFY(writer.waitForFinished(30000));
    // A child that could not take the lock would exit normally with a code. Only death by the
    // signal counts as a crash here.
    QCOMPARE(writer.exitStatus(), QProcess::CrashExit);
    QVERIFY(QFileInfo::exists(path + u".lock"_s));

    const WriteResult result = store.write(keys::kStartUp, keys::kTitle1, u"会議"_s);
    QVERIFY2(result, qUtf8Printable(result.error));
    QCOMPARE(Store::atPath(path).read(keys::kStartUp, keys::kTitle1, {}), u"会議"_s);
    // The old lock was not just ignored: it was taken over, and released again after the save.
    QVERIFY(!QFileInfo::exists(path + u".lock"_s));
}

void TestSettingsStore::leftoversOfAKilledWriterAreRemoved()
{
    QTemporaryDir tmp;
    const QString path = tmp.filePath(u"Tavrin.ini"_s);
    Store store = Store::atPath(path);
    QVERIFY(store.write(keys::kStartUp, keys::kTitle1, u"昼食"_s));
    const QByteArray header = fileBytes(path).left(40);

    struct File {
        QString name;
        QByteArray bytes;
        int age; // seconds
        bool removed;
    };
    const File files[] = {
        {u"Tavrin.ini.somira-tmp-aB3dE9"_s, header, 3600, true},       // cut off in the header
        {u"Tavrin.ini.somira-tmp-abcdef"_s, QByteArray(), 3600, true}, // random letters, all lower case
        {u"Tavrin.ini.somira-tmp-Zx5Cv1"_s, header, 0, false},         // maybe a live save
        {u"Tavrin.ini.somira-tmp-Mn8Bv4"_s, "[位置]\n左端=1\n", 3600, false}, // not what we write
        {u"Tavrin.ini.somira-tmp-aB3dE9x"_s, header, 3600, false},            // seven characters
        // Without the mark: as a user's copy may be named, and holding what a copy holds.
        {u"Tavrin.ini.aB3dE9"_s, header, 3600, false},
        {u"Tavrin.ini.Qw7Rt2"_s, QByteArray(), 3600, false},
        {u"Tavrin.ini.Zx5Cv1"_s, header, 0, false},
        {u"Tavrin.ini.Mn8Bv4"_s, "[位置]\n左端=1\n", 3600, false},
        {u"Tavrin.ini.backup"_s, header, 3600, false},
        {u"Tavrin.ini.Backup"_s, header, 3600, false},
        {u"Tavrin.ini.a1b2c3d"_s, header, 3600, false},
        {u"Other.ini.aB3dE9"_s, header, 3600, false},
        {u"Other.ini.somira-tmp-aB3dE9"_s, header, 3600, false}, // beside another file
    };
    for (const File &f : files) {
        QVERIFY(putFile(tmp.filePath(f.name), f.bytes));
        QVERIFY(age(tmp.filePath(f.name), f.age));
    }

    QVERIFY(store.write(keys::kStartUp, keys::kTitle1, u"会議"_s));
    for (const File &f : files)
        QVERIFY2(QFileInfo::exists(tmp.filePath(f.name)) != f.removed, qPrintable(f.name));
}

void TestSettingsStore::copiesBesideTheFileAreNeverTouched_data()
{
    QTest::addColumn<QString>("suffix");
    QTest::addColumn<int>("bytes"); // how many of the file's bytes the copy holds; -1: all of them
    for (const char *suffix : {"240101", "250103", "bak001", "v2copy", "Copy01", "backup", "Backup", "OLD001",
                               "old-01", "2024v1", "aB3dE9", "orig", "somira-tmp-"})
        QTest::newRow(suffix) << QString::fromLatin1(suffix) << -1;
    // What a copy made with `touch` or cut short holds: what a temporary file killed early holds.
    QTest::newRow("Qw7Rt2, empty") << u"Qw7Rt2"_s << 0;
    QTest::newRow("Zx5Cv1, the header's first bytes") << u"Zx5Cv1"_s << 20;
}

// A copy made by hand beside the settings file (`cp -p Tavrin.ini Tavrin.ini.240101`) is the
// user's, however it is named and whatever it holds: saves and starts leave it byte for byte.
void TestSettingsStore::copiesBesideTheFileAreNeverTouched()
{
    QFETCH(QString, suffix);
    QFETCH(int, bytes);
    QTemporaryDir tmp;
    const QString path = tmp.filePath(u"Tavrin.ini"_s);
    QVERIFY(Store::atPath(path).write(keys::kStartUp, keys::kTitle1, u"昼食"_s));
    const QByteArray copied = bytes < 0 ? fileBytes(path) : fileBytes(path).left(bytes);
    const QString copy = path + u'.' + suffix;
    QVERIFY(putFile(copy, copied));
    QVERIFY(QFile::setPermissions(copy, QFile::ReadOwner | QFile::WriteOwner)); // as the file's own 0600
    QVERIFY(age(copy, 3600));

    Store store = Store::atPath(path);
    QVERIFY(store.write(keys::kStartUp, keys::kTitle1, u"会議"_s));
    QVERIFY(store.write(keys::kStartUp, keys::kTitle2, u"夕食"_s));
    // A start: a fresh store's first look and first save.
    Store started = Store::atPath(path);
    started.lookInBackground();
    QCOMPARE(started.read(keys::kStartUp, keys::kTitle1, {}), u"会議"_s);
    QVERIFY(started.write(keys::kStartUp, keys::kTitle1, u"授業"_s));
    QCOMPARE(fileBytes(copy), copied);
    QCOMPARE(entriesOf(tmp.path()), (QStringList{u"Tavrin.ini"_s, u"Tavrin.ini."_s + suffix}));
}

// Every save asked for lands before the store goes, also those still queued when a wait for them
// ran out (the program's end gives up after a while).
void TestSettingsStore::savesAskedForLandBeforeTheStoreGoes()
{
    QTemporaryDir tmp;
    const QString path = tmp.filePath(u"Tavrin.ini"_s);
    static std::atomic<int> syncs;
    static std::atomic<bool> diskFree;
    syncs = 0;
    diskFree = false;
    // The first save waits in its sync until the test lets it go on.
    const ReplacedCall slowSync(&sys::Table::fdatasync, [](int fd) {
        ++syncs;
        diskFree.wait(false);
        return sys::system().fdatasync(fd);
    });
    QStringList answered;
    {
        Store store = Store::atPath(path);
        store.lookInBackground();
        QObject asker;
        for (int i = 1; i <= 3; ++i) {
            store.writeLater(
                {{keys::kStartUp, u"txt"_s + QString::number(i), u"昼食"_s + QString::number(i)}}, &asker,
                [&answered, i](const WriteResult &result) {
                    QVERIFY(result.ok);
                    answered += QString::number(i);
                });
        }
        QTRY_COMPARE_WITH_TIMEOUT(syncs.load(), 1, 30000);
        QVERIFY(!store.finishSaves(std::chrono::milliseconds(0))); // the first save is still in its sync
        QVERIFY(answered.isEmpty());
        diskFree = true;
        diskFree.notify_all();
        QVERIFY(store.finishSaves(std::chrono::seconds(30)));
        QCOMPARE(answered, (QStringList{u"1"_s, u"2"_s, u"3"_s})); // answered there and then
        QVERIFY(!store.working());

        // Saves asked for after the wait land too, as the store goes.
        store.writeLater({{keys::kStartUp, u"txt4"_s, u"昼食4"_s}}, &asker, [](const WriteResult &) {});
    }
    const Store reopened = Store::atPath(path);
    for (int i = 1; i <= 4; ++i)
        QCOMPARE(reopened.read(keys::kStartUp, u"txt"_s + QString::number(i), {}),
                 u"昼食"_s + QString::number(i));
}

void TestSettingsStore::writeByAnotherProcessIsSeen()
{
    QTemporaryDir tmp;
    Store store = Store::atPath(tmp.filePath(u"Tavrin.ini"_s));
    QVERIFY(store.write(keys::kStartUp, keys::kTitle1, u"昼食A"_s));
    QCOMPARE(store.read(keys::kStartUp, keys::kTitle1, {}), u"昼食A"_s);

    // Same length, so the file's size does not give the change away.
    QCOMPARE(savedByAnotherProcess(store.filePath(), u"昼食B"_s), QString());
    QCOMPARE(store.read(keys::kStartUp, keys::kTitle1, {}), u"昼食B"_s);
}

// An editor that writes into the file, keeping its size: only the file's times tell.
void TestSettingsStore::sameSizeEditInPlaceIsSeen()
{
    QTemporaryDir tmp;
    const QString path = tmp.filePath(u"Tavrin.ini"_s);
    Store store = Store::atPath(path);
    QVERIFY(store.write(keys::kStartUp, keys::kTitle1, u"昼食A"_s));
    QCOMPARE(store.read(keys::kStartUp, keys::kTitle1, {}), u"昼食A"_s);
    QByteArray bytes = fileBytes(path);
    bytes.replace("昼食A", "昼食B");
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadWrite)); // the same file, not a new one
    // The file was opened without being emptied, so this writes over the old bytes from the start
    // and the length stays the same.
    QCOMPARE(file.write(bytes), qint64(bytes.size()));
    // Brings the buffered bytes into the file. Without it the read below could still meet the old
    // content.
    file.close();
    QCOMPARE(store.read(keys::kStartUp, keys::kTitle1, {}), u"昼食B"_s);
}

namespace {
// Counts system calls made on the test's thread. It is global because the replacing functions
// cannot capture, and atomic because they run on the background thread as well.
std::atomic<int> g_callsHere{0};
// Has to be set before the calls are replaced: from then on any thread may compare itself with it.
std::thread::id g_here;
void countIfHere()
{
    if (std::this_thread::get_id() == g_here)
        ++g_callsHere;
}
} // namespace

// Once it looks in the background, nothing a reader does touches the file on the reader's thread,
// and what another process saves is seen all the same.
void TestSettingsStore::readsInTheBackgroundNeverTouchTheFile()
{
    QTemporaryDir tmp;
    const QString path = tmp.filePath(u"Tavrin.ini"_s);
    Store store = Store::atPath(path);
    QVERIFY(store.write(keys::kStartUp, keys::kTitle1, u"昼食A"_s));
    store.lookInBackground();
    g_here = std::this_thread::get_id();
    using Table = sys::Table;
    // This and the two replacements after it count the call if it came from the test's thread and
    // then pass it on unchanged, so the background look goes on working.
    const ReplacedCall stat(
        &Table::stat, [](const char *p, struct stat *s) { return countIfHere(), sys::system().stat(p, s); });
    const ReplacedCall open(&Table::open, [](const char *p, int f, mode_t m) {
        return countIfHere(), sys::system().open(p, f, m);
    });
    const ReplacedCall read(
        &Table::read, [](int fd, void *b, size_t n) { return countIfHere(), sys::system().read(fd, b, n); });

    g_callsHere = 0;
    QCOMPARE(store.read(keys::kStartUp, keys::kTitle1, {}), u"昼食A"_s);
    {
        const Store::ReadBatch batch(store);
        QCOMPARE(store.read(keys::kStartUp, keys::kTitle1, {}), u"昼食A"_s);
        store.revision();
    }
    QVERIFY(Store::atPath(path).write(keys::kStartUp, keys::kTitle1, u"昼食B"_s).ok);
    // The write above went through a store that does not look in the background, so it touched the
    // file on this thread. The count starts again for the reads that follow.
    g_callsHere = 0;
    // Reads again and again, with the event loop running in between, until the background look has
    // found the new value. Each of these reads counts if it touches the file here.
    QTRY_COMPARE_WITH_TIMEOUT(store.read(keys::kStartUp, keys::kTitle1, {}), u"昼食B"_s, 30000);
    QCOMPARE(g_callsHere.load(), 0);
    // Waits until the background work is over, so that it does not overlap with the real calls
    // being put back at the end of the test.
    QTRY_VERIFY(!store.working());
}

// In the background the store learns of a change from the file system: another process's save by
// rename, a folder made after the store started, the file a link leads to, an edit in place. Its
// listeners are told, and its readers see the change, without a read asking for a look.
void TestSettingsStore::changeMadeElsewhereReachesReadersUnasked_data()
{
    QTest::addColumn<Layout>("layout");
    QTest::newRow("saved in its folder") << Layout::InItsFolder;
    QTest::newRow("its folder made after the start") << Layout::FolderMadeLater;
    QTest::newRow("a link to a file in another folder") << Layout::LinkToAnotherFolder;
    QTest::newRow("edited in place") << Layout::EditedInPlace;
}

void TestSettingsStore::changeMadeElsewhereReachesReadersUnasked()
{
    QFETCH(Layout, layout);
    QTemporaryDir tmp;
    const QString path = tmp.filePath(u"config/Tavrin/Tavrin.ini"_s);
    if (layout != Layout::FolderMadeLater) {
        QVERIFY(QDir(tmp.path()).mkpath(u"config/Tavrin"_s));
        QString file = path;
        if (layout == Layout::LinkToAnotherFolder) {
            QVERIFY(QDir(tmp.path()).mkpath(u"dotfiles"_s));
            file = tmp.filePath(u"dotfiles/Tavrin.ini"_s);
            QCOMPARE(::symlink("../../dotfiles/Tavrin.ini", QFile::encodeName(path).constData()), 0);
        }
        QVERIFY(Store::atPath(file).write(keys::kStartUp, keys::kTitle1, u"昼食A"_s).ok);
    }
    Store store = Store::atPath(path);
    store.lookInBackground();
    QVERIFY(store.watching());
    QObject context;
    int told = 0;
    store.onChange(&context, [&told] { ++told; });

    if (layout == Layout::EditedInPlace) {
        QByteArray bytes = fileBytes(path);
        bytes.replace("昼食A", "昼食B");
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadWrite)); // the same file, not a new one
        QCOMPARE(file.write(bytes), qint64(bytes.size()));
    } else {
        QCOMPARE(savedByAnotherProcess(path, u"昼食B"_s), QString());
    }
    QTRY_VERIFY_WITH_TIMEOUT(told > 0, 30000);
    QCOMPARE(store.read(keys::kStartUp, keys::kTitle1, {}), u"昼食B"_s);
    if (layout == Layout::LinkToAnotherFolder)
        QVERIFY(QFileInfo(path).isSymLink());
}

// Watched, the store's thread sleeps while nothing changes: reads ask nothing of it, and files
// beside the settings file (the lock, a copy) do not wake it to look. One save, one look.
void TestSettingsStore::storeThreadLooksOnlyWhenTheFileChanged()
{
    SavedStore saved;
    QVERIFY(saved.ok);
    saved.store.lookInBackground();
    QVERIFY(saved.store.watching());
    QObject context;
    int told = 0;
    saved.store.onChange(&context, [&told] { ++told; });
    static std::atomic<int> looks; // a look is one stat() of the file, on whatever thread
    looks = 0;
    const ReplacedCall stat(&sys::Table::stat,
                            [](const char *p, struct stat *s) { return ++looks, sys::system().stat(p, s); });

    for (int i = 0; i < 100; ++i) {
        const Store::ReadBatch batch(saved.store);
        QCOMPARE(saved.store.read(keys::kStartUp, keys::kTitle1, {}), u"昼食"_s);
        saved.store.revision();
    }
    QVERIFY(!saved.store.working());
    QVERIFY(putFile(saved.tmp.filePath(u"Tavrin.ini.lock"_s), "1\n"));
    QVERIFY(putFile(saved.tmp.filePath(u"Tavrin.ini.bak001"_s), fileBytes(saved.path)));
    QVERIFY(QFile::remove(saved.tmp.filePath(u"Tavrin.ini.lock"_s)));
    QCOMPARE(savedByAnotherProcess(saved.path, u"会議"_s), QString());
    QTRY_VERIFY_WITH_TIMEOUT(told > 0, 30000);
    QCOMPARE(looks.load(), 1); // the events of the files beside it came first, and looked at nothing
    QCOMPARE(saved.store.read(keys::kStartUp, keys::kTitle1, {}), u"会議"_s);
}

// Where no watch can be had (inotify's limits reached), the store says so once, with the system's
// words, and each read asks its thread to look, as before there were watches: a change made
// elsewhere is seen all the same. A watch lost later is told to the listeners.
void TestSettingsStore::withoutAWatchReadsAskForLooks_data()
{
    QTest::addColumn<WatchFault>("fault");
    QTest::newRow("no inotify instance left") << WatchFault::NoInstance;
    QTest::newRow("no watch left") << WatchFault::NoWatch;
    QTest::newRow("no watch left when the folder is watched anew") << WatchFault::NoWatchWhenWatchedAnew;
}

void TestSettingsStore::withoutAWatchReadsAskForLooks()
{
    QFETCH(WatchFault, fault);
    SavedStore saved;
    QVERIFY(saved.ok);
    static std::atomic<int> initError, addError;
    initError = fault == WatchFault::NoInstance ? EMFILE : 0;
    addError = fault == WatchFault::NoWatch ? ENOSPC : 0;
    const ReplacedCall init(&sys::Table::inotifyInit, [](int flags) {
        return initError ? (errno = initError, -1) : sys::system().inotifyInit(flags);
    });
    const ReplacedCall add(&sys::Table::inotifyAddWatch, [](int fd, const char *p, std::uint32_t mask) {
        return addError ? (errno = addError, -1) : sys::system().inotifyAddWatch(fd, p, mask);
    });
    QTest::ignoreMessage(
        QtWarningMsg,
        QRegularExpression(u"^ソミラ: 設定ファイル .*Tavrin\\.ini の変更を知らせてもらえないため、"
                           u".*: inotify .*max_user_(instances|watches).*（.+）$"_s));
    saved.store.lookInBackground();
    QObject context;
    int told = 0;
    saved.store.onChange(&context, [&told] { ++told; });
    if (fault == WatchFault::NoWatchWhenWatchedAnew) {
        QVERIFY(saved.store.watching());
        addError = ENOSPC;
        QCOMPARE(savedByAnotherProcess(saved.path, u"昼食B"_s), QString());
        QTRY_VERIFY_WITH_TIMEOUT(told > 0, 30000);
    }
    QVERIFY(!saved.store.watching());
    QCOMPARE(savedByAnotherProcess(saved.path, u"昼食C"_s), QString());
    QTRY_COMPARE_WITH_TIMEOUT(saved.store.read(keys::kStartUp, keys::kTitle1, {}), u"昼食C"_s, 30000);
}

void TestSettingsStore::writeLaterAnswersInOrderOnTheCallingThread()
{
    QTemporaryDir tmp;
    const QString path = tmp.filePath(u"Tavrin.ini"_s);
    Store store = Store::atPath(path);
    store.lookInBackground();
    QObject context;
    QList<int> answered;
    // Three saves of one key, asked for without waiting. The answers must come as 1, 2, 3, and the
    // value left in the file must be the last.
    for (int i = 1; i <= 3; ++i) {
        store.writeLater({{keys::kStartUp, keys::kTitle1, QString::number(i)}}, &context,
                         [&answered, i](const WriteResult &result) {
                             // A failed check here leaves only the callback. The number is then
                             // not appended, so the comparison of the list further down fails as
                             // well.
                             QVERIFY(result.ok);
                             QCOMPARE(QThread::currentThread(), QCoreApplication::instance()->thread());
                             answered.append(i);
                         });
    }
    bool toldTheGone = false;
    {
        QObject gone; // a dialog closed before its answer came
        // The object that waits for the answer is destroyed at the end of this block, before the
        // event loop has run, so its callback must be dropped and not called. The save itself
        // still has to happen.
        store.writeLater({{keys::kStartUp, keys::kTitle2, u"夕食"_s}}, &gone,
                         [&toldTheGone](const WriteResult &) { toldTheGone = true; });
    }
    // Asked before the event loop gets a turn, so the answers are still outstanding and the store
    // has to say that it is busy.
    QVERIFY(store.working());
    QTRY_VERIFY_WITH_TIMEOUT(!store.working(), 30000);
    QCOMPARE(answered, (QList<int>{1, 2, 3}));
    QVERIFY(!toldTheGone);
    QCOMPARE(store.read(keys::kStartUp, keys::kTitle1, {}), u"3"_s);
    QCOMPARE(Store::atPath(path).read(keys::kStartUp, keys::kTitle2, {}), u"夕食"_s); // saved all the same
}

void TestSettingsStore::batchLooksAtTheFileOnce()
{
    QTemporaryDir tmp;
    const QString path = tmp.filePath(u"Tavrin.ini"_s);
    Store store = Store::atPath(path);
    Store other = Store::atPath(path); // another writer of the same file
    QVERIFY(store.write(keys::kStartUp, keys::kTitle1, u"昼食A"_s));
    const auto title1 = [&store] { return store.read(keys::kStartUp, keys::kTitle1, {}); };
    {
        // While it lives, reads through this store share one look at the file instead of each
        // checking for changes, so a group of values belongs together.
        const Store::ReadBatch batch(store);
        QCOMPARE(title1(), u"昼食A"_s);
        QVERIFY(other.write(keys::kStartUp, keys::kTitle1, u"昼食B"_s));
        {
            // Ends at once. Its end must not end the outer batch, or the next read would already
            // see the other writer's value.
            const Store::ReadBatch inner(store);
        }
        QCOMPARE(title1(), u"昼食A"_s); // the view of the batch's first read, after a nested one too

        // A write looks at the file: it keeps the other's change, and both read back at once.
        QVERIFY(store.write(keys::kStartUp, keys::kTitle2, u"授業"_s));
        QCOMPARE(title1(), u"昼食B"_s);
        QCOMPARE(store.read(keys::kStartUp, keys::kTitle2, {}), u"授業"_s);
        QVERIFY(other.write(keys::kStartUp, keys::kTitle1, u"昼食C"_s));
        // After the store's own write the view is fixed again: the other's newest save stays
        // unseen until the batch is over.
        QCOMPARE(title1(), u"昼食B"_s);
    }
    QCOMPARE(title1(), u"昼食C"_s); // the batch over, every read looks again
}

// A reader may keep what it read while the revision stays: it changes with every save of this
// process that changed something, a save by another writer, or damage; never otherwise.
void TestSettingsStore::revisionChangesWhenReadsMay()
{
    QTemporaryDir tmp;
    const QString path = tmp.filePath(u"Tavrin.ini"_s);
    Store store = Store::atPath(path);
    Store other = Store::atPath(path); // another writer of the same file
    // The number for a file that does not exist yet. Asking a second time without any change must
    // give the same one.
    const quint64 empty = store.revision();
    QCOMPARE(store.revision(), empty);

    QVERIFY(store.write(keys::kStartUp, keys::kTitle1, u"昼食"_s));
    const quint64 saved = store.revision();
    QVERIFY(saved != empty);
    QVERIFY(store.write(keys::kStartUp, keys::kTitle1, u"昼食"_s)); // stored already: nothing saved
    QCOMPARE(store.revision(), saved);

    QVERIFY(other.write(keys::kStartUp, keys::kTitle1, u"会議"_s));
    // Taken without a read in between, so asking for the revision must itself look at the file and
    // notice the other writer's save.
    const quint64 seen = store.revision();
    QVERIFY(seen != saved && seen != empty);
    QCOMPARE(store.read(keys::kStartUp, keys::kTitle1, {}), u"会議"_s);

    // The length is given because a QByteArray made from a plain C string ends at its first NUL.
    // The head line makes 11 bytes, TXT1=a another 6, then the NUL and b bring it to 19.
    QVERIFY(putFile(path, QByteArray("[start_up]\nTXT1=a\0b\n", 19))); // a NUL byte: damaged
    QVERIFY(store.revision() != seen); // damaged: every read gives its default now
    QCOMPARE(store.read(keys::kStartUp, keys::kTitle1, u"既定"_s), u"既定"_s);

    // A store put in another's place never repeats one of its numbers.
    const quint64 last = store.revision();
    // Its numbers must differ from all the first store gave out, so a reader that remembers a
    // revision cannot take this store's content for what it read earlier.
    Store again = Store::atPath(path);
    for (const quint64 earlier : {empty, saved, seen, last})
        QVERIFY(again.revision() != earlier);
}

void TestSettingsStore::processesWritingAtOnceLoseNothing()
{
    QTemporaryDir tmp;
    Store store = Store::atPath(tmp.filePath(u"Tavrin.ini"_s));
    QVERIFY(store.write(keys::kStartUp, keys::kTitle1, u"昼食"_s));

    const QStringList prefixes = {u"甲"_s, u"乙"_s};
    // A QProcess can be neither copied nor moved, so the vector holds pointers to them.
    std::vector<std::unique_ptr<QProcess>> writers;
    for (const QString &prefix : prefixes) {
        writers.push_back(std::make_unique<QProcess>());
        writers.back()->start(QCoreApplication::applicationFilePath(),
                              {QString::fromLatin1(kWriteMany), store.filePath(), prefix});
        // Both children must be running before either is let go, or the first could be done before
        // the second has started.
        QVERIFY(writers.back()->waitForStarted());
    }
    // Both start writing at once (QProcess sends only when asked to wait).
    for (auto &writer : writers)
        writer->write("go\n");
    for (auto &writer : writers)
        QVERIFY(writer->waitForBytesWritten());
    for (auto &writer : writers) {
        // Each child makes 200 separate saves and may have to wait for the other's lock each time,
        // hence the long limit.
        QVERIFY(writer->waitForFinished(100000));
        QVERIFY2(writer->exitCode() == 0, writer->readAllStandardError().constData());
    }

    const Store reopened = Store::atPath(store.filePath());
    // All 400 keys and the title from before must be there, seen by the store that was open all
    // along and by a new one. A save that began from an outdated view would have dropped some of
    // the other's keys.
    for (const Store &reader : {std::cref(store), std::cref(reopened)}) {
        QCOMPARE(reader.read(keys::kStartUp, keys::kTitle1, {}), u"昼食"_s);
        for (const QString &prefix : prefixes) {
            for (int i = 0; i < kManyKeys; ++i)
                QCOMPARE(reader.read(kManySection, manyKey(prefix, i), u"lost"_s), manyValue(prefix, i));
        }
    }
}

namespace {

// The second process of the tests above: writes and exits 0, or says why on stderr and exits 1.
int runWriter(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    // The arguments are the mode, the path and then what the mode needs. value() gives an empty
    // string for a missing one instead of reading past the end of the list.
    Store store = Store::atPath(args.value(2));
    if (args.value(1) == QLatin1StringView(kReadOne) && args.size() == 6) {
        // Printed without a line end, so the test can compare the output with the bare value.
        std::cout << qPrintable(store.read(args[3], args[4], args[5]));
        return 0;
    }
    if (args.value(1) == QLatin1StringView(kWriteOne) && args.size() == 6) {
        const WriteResult result = store.write(args[3], args[4], args[5]);
        std::cerr << qPrintable(result.error);
        return result ? 0 : 1;
    }
    if (args.value(1) == QLatin1StringView(kDieMakingLock)) {
        // What QLockFile does first, then death before it writes who holds the lock.
        ::open(QFile::encodeName(args[2] + u".lock"_s).constData(), O_RDWR | O_CREAT | O_EXCL, 0666);
        ::raise(SIGKILL);
    }
    if (args.value(1) == QLatin1StringView(kDieHoldingLock)) {
        // A complete lock, with this process named in it. SIGKILL lets no destructor run, so the
        // file stays although its holder is gone.
        QLockFile lock(args[2] + u".lock"_s);
        if (lock.tryLock(std::chrono::milliseconds(0)))
            ::raise(SIGKILL);
        // Reached only if the lock could not be taken. The test sees an ordinary exit instead of a
        // crash and fails.
        return 1;
    }
    // An unknown mode or a wrong number of arguments gives 2, which keeps it apart from the 1 of a
    // save that failed.
    if (args.value(1) != QLatin1StringView(kWriteMany) || args.size() != 4)
        return 2;
    std::string go;
    // Waits for the parent's line. It is sent once all children have started, so their saves
    // overlap.
    std::getline(std::cin, go);
    for (int i = 0; i < kManyKeys; ++i) {
        // One save per key, each taking and releasing the lock, so that the two processes can get
        // in between each other's saves up to 200 times.
        const WriteResult result = store.write(kManySection, manyKey(args[3], i), manyValue(args[3], i));
        if (!result) {
            std::cerr << qPrintable(result.error);
            return 1;
        }
    }
    return 0;
}

} // namespace

int main(int argc, char **argv)
{
    // Two leading dashes mark the second process; the options of Qt Test itself begin with a
    // single one and go on to the tests. Any mode added for a child must therefore begin with two.
    if (argc > 1 && argv[1][0] == '-' && argv[1][1] == '-')
        return runWriter(argc, argv);
    // Needed by the tests for the path of this binary and for the event loop that delivers the
    // answers of later writes. It is made before the test object and outlives it.
    QCoreApplication app(argc, argv);
    TestSettingsStore test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "tst_settingsstore.moc"
