// The settings file's sections and keys in memory, and their text form in the file.
#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QHash>
#include <QString>
#include <QStringView>

#include <optional>
#include <vector>

namespace settings {

// The file is UTF-8 text, one line per section head or key:
//
//     ; Tavrin settings (UTF-8). Escapes: \\ \n \r \t \s (space) \= \[ \] \; \# \u{hex}
//     [位置]
//     横サイズ=3072
//     ; end of Tavrin settings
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
// A file whose last line is not the end marker was cut off and counts as damaged, as does one
// that is not UTF-8 or holds a line of another form.
class IniDocument final {
public:
    // The document held by `bytes`, or nullopt when they are damaged.
    static std::optional<IniDocument> parse(QByteArrayView bytes);
    QByteArray toUtf8() const;

    // The value stored under the names (compared by full case folding), or nullptr.
    const QString *value(QStringView section, QStringView key) const;
    // Stores `value`; a section or key already present keeps the spelling it was first stored with.
    void setValue(QStringView section, QStringView key, const QString &value);

private:
    struct Entry {
        QString name;
        QString value;
    };
    struct Section {
        QString name;
        std::vector<Entry> entries; // in the order they were first stored
        QHash<QString, qsizetype> byFoldedName;
    };

    std::vector<Section> m_sections; // in the order they were first stored
    QHash<QString, qsizetype> m_byFoldedName;
};

} // namespace settings
