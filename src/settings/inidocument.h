// The settings file's sections and keys in memory, and their text form in the file.
#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QHash>
#include <QString>
#include <QStringList>
#include <QStringView>

#include <optional>
#include <vector>

namespace settings {

// The file is UTF-8 text, one line per section head or key:
//
//     ; Tavrin settings (UTF-8). Escapes: \\ \n \r \t \s (space) \= \[ \] \; \# \u{hex}
//     [位置]
//     横サイズ=3072
//
// Names and values are written as they are, except for what would change the lines' meaning
// or vanish in a text editor, which is written as a backslash escape:
//   everywhere            \ as \\, line feed as \n, carriage return as \r, tab as \t, other
//                         control characters, U+2028, U+2029, U+FEFF and unpaired surrogates
//                         as \u{hex} (a UTF-16 unit or a code point)
//   at either end         spaces as \s (unescaped spaces and tabs around names and values are
//                         ignored, so that a hand-edited "key = value" reads as meant)
//   in section names      ] as \]
//   in key names          = as \=; [ ; # as \[ \; \# when they come first
//
// The file is for people too, so reading takes what a person would write: LF, CR LF or CR line
// ends, a byte-order mark, no header; lines starting with ; or # are comments; keys before any
// section head belong to the section with the empty name; a backslash that starts no escape is
// itself. A line that reads as nothing (no "=", a head without "]") is skipped. Comments and such
// lines stay where they stood when the file is written again, and keys nobody changed keep their
// line as it was typed. A file an older Japanese editor saved in Shift_JIS (CP932) reads as meant.
// Only bytes that are not text (a NUL, neither UTF-8 nor Shift_JIS) make a file damaged.
class IniDocument final {
public:
    enum class Encoding { Utf8, ShiftJis };

    // The document held by `bytes`, or nullopt when they are not text. `encoding`, when given,
    // tells how the bytes were read; toUtf8() always writes UTF-8.
    static std::optional<IniDocument> parse(QByteArrayView bytes, Encoding *encoding = nullptr);
    QByteArray toUtf8() const;
    // The line every file written by toUtf8() starts with, without its line end.
    static QByteArray headerLine();

    // The value stored under the names (compared by full case folding), or nullptr.
    const QString *value(QStringView section, QStringView key) const;
    // Stores `value`; false when the document held it already. A section or key already present
    // keeps the spelling it was first stored with.
    bool setValue(QStringView section, QStringView key, const QString &value);

private:
    struct Entry {
        QString name;
        QString value;
        QString line;       // as read from the file, written back while the value stays; or empty
        qsizetype block;    // where its line is
        qsizetype position; // in that block's lines
    };
    // A line of a block: a key (an index into its section's entries) or a line kept as it was.
    struct Line {
        qsizetype entry = -1;
        QString text;
    };
    struct Block {
        qsizetype section = -1; // -1: the lines before any head, when they hold no key
        QString head;           // the head line as read; empty: written from the section's name
        QStringList above;      // comment lines right above the head
        std::vector<Line> lines;
    };
    struct Section {
        QString name;
        std::vector<Entry> entries; // in the order they were first stored
        QHash<QString, qsizetype> byFoldedName;
        qsizetype lastBlock = -1; // where new keys go
    };

    void readLine(QStringView raw);
    static void dropTrailingBlanks(Block &block);
    // The section of that name, added when there is none.
    qsizetype sectionIndex(QStringView name);

    std::vector<Block> m_blocks{Block{}}; // the first one: what comes before any head, no head line
    std::vector<Section> m_sections;      // in the order they were first stored
    QHash<QString, qsizetype> m_byFoldedName;
};

} // namespace settings
