// The settings file's sections and keys in memory, and their text form in the file.
#include "settings/inidocument.h"

#include "settings/casefold.h"

#include <QStringDecoder>

#include <algorithm>

namespace settings {

namespace {

constexpr QStringView kHeader =
    u"; Tavrin settings (UTF-8). Escapes: \\\\ \\n \\r \\t \\s (space) \\= \\[ \\] \\; \\# \\u{hex}";
// Earlier files ended in this line, to tell a file cut off; saves are checked and atomic now, and
// files people write have no such line, so it is read as nothing and no longer written.
constexpr QStringView kEndMarker = u"; end of Tavrin settings";

enum class TextKind { Section, Key, Value };

bool isBlank(QChar c)
{
    return c == u' ' || c == u'\t';
}

QStringView trimmedBlanks(QStringView s)
{
    while (!s.isEmpty() && isBlank(s.front()))
        s = s.sliced(1);
    while (!s.isEmpty() && isBlank(s.back()))
        s.chop(1);
    return s;
}

// Characters that cannot stand in a line as they are: they break it, vanish in an editor or
// cannot be encoded (an unpaired surrogate).
bool needsHexEscape(char16_t c)
{
    return c < 0x20 || (c >= 0x7F && c <= 0x9F) || c == 0x2028 || c == 0x2029 || c == 0xFEFF ||
           QChar::isSurrogate(c);
}

void appendEscaped(QString &out, QStringView text, TextKind kind)
{
    const qsizetype n = text.size();
    qsizetype first = 0;
    while (first < n && text[first] == u' ')
        ++first;
    qsizetype last = n;
    while (last > first && text[last - 1] == u' ')
        --last;

    for (qsizetype i = 0; i < n; ++i) {
        const char16_t c = text[i].unicode();
        switch (c) {
        case u' ':
            out += (i < first || i >= last) ? u"\\s" : u" ";
            continue;
        case u'\\':
            out += u"\\\\";
            continue;
        case u'\n':
            out += u"\\n";
            continue;
        case u'\r':
            out += u"\\r";
            continue;
        case u'\t':
            out += u"\\t";
            continue;
        default:
            break;
        }
        if (QChar::isHighSurrogate(c) && i + 1 < n && text[i + 1].isLowSurrogate()) {
            out += text[i];
            out += text[i + 1];
            ++i;
            continue;
        }
        if (needsHexEscape(c)) {
            out += u"\\u{";
            out += QString::number(c, 16).toUpper();
            out += u'}';
            continue;
        }
        const bool escape =
            (kind == TextKind::Section && c == u']') ||
            (kind == TextKind::Key && (c == u'=' || (i == 0 && (c == u'[' || c == u';' || c == u'#'))));
        if (escape)
            out += u'\\';
        out += QChar(c);
    }
}

int hexValue(QChar c)
{
    const char16_t u = c.unicode();
    if (u >= u'0' && u <= u'9')
        return u - u'0';
    if (u >= u'A' && u <= u'F')
        return u - u'A' + 10;
    if (u >= u'a' && u <= u'f')
        return u - u'a' + 10;
    return -1;
}

// The position of the first `stop` in `raw` that is not escaped, or -1.
qsizetype findUnescaped(QStringView raw, char16_t stop)
{
    for (qsizetype i = 0; i < raw.size(); ++i) {
        if (raw[i] == u'\\')
            ++i; // "\u{...}" holds neither "=" nor "]", so skipping one character is enough
        else if (raw[i] == stop)
            return i;
    }
    return -1;
}

// Appends the character of the "\\u{hex}" escape starting at raw[at]; the position of its "}", or
// `at` when there is no such escape there.
qsizetype appendCodeEscape(QString &out, QStringView raw, qsizetype at)
{
    const qsizetype open = at + 2;
    if (open >= raw.size() || raw[open] != u'{')
        return at;
    const qsizetype close = raw.indexOf(u'}', open);
    const qsizetype digits = close - open - 1;
    if (close < 0 || digits < 1 || digits > 6)
        return at;
    char32_t code = 0;
    for (QChar digit : raw.sliced(open + 1, digits)) {
        const int value = hexValue(digit);
        if (value < 0)
            return at;
        code = code * 16 + char32_t(value);
    }
    if (code > 0x10FFFF)
        return at;
    if (QChar::requiresSurrogates(code)) {
        out += QChar(QChar::highSurrogate(code));
        out += QChar(QChar::lowSurrogate(code));
    } else {
        out += QChar(char16_t(code)); // a lone surrogate unit stays one
    }
    return close;
}

// The letters of the escapes that stand for a character, and those characters.
constexpr QStringView kEscapeLetters = u"nrts";
constexpr QStringView kEscapedByLetter = u"\n\r\t ";

// The text `raw` stands for. A backslash that starts no escape stands for itself, so that a
// hand-written "C:\\dir" reads as typed.
QString unescaped(QStringView raw)
{
    QString out;
    out.reserve(raw.size());
    for (qsizetype i = 0; i < raw.size(); ++i) {
        const QChar c = raw[i];
        if (c != u'\\' || i + 1 == raw.size()) {
            out += c;
            continue;
        }
        if (const qsizetype letter = kEscapeLetters.indexOf(raw[i + 1]); letter >= 0) {
            out += kEscapedByLetter[letter];
            ++i;
            continue;
        }
        switch (raw[i + 1].unicode()) {
        case u'\\':
        case u'=':
        case u'[':
        case u']':
        case u';':
        case u'#':
            out += raw[++i];
            continue;
        case u'u':
            if (const qsizetype end = appendCodeEscape(out, raw, i); end > i) {
                i = end;
                continue;
            }
            break;
        default:
            break;
        }
        out += c;
    }
    return out;
}

bool isComment(QStringView line)
{
    line = trimmedBlanks(line);
    return !line.isEmpty() && (line.front() == u';' || line.front() == u'#');
}

void appendKeyLine(QString &out, QStringView key, QStringView value)
{
    appendEscaped(out, key, TextKind::Key);
    out += u'=';
    appendEscaped(out, value, TextKind::Value);
}

} // namespace

std::optional<IniDocument> IniDocument::parse(QByteArrayView bytes, Encoding *encoding)
{
    // A NUL is no text: a file of another kind, or one the file system filled with zeros.
    if (std::find(bytes.begin(), bytes.end(), '\0') != bytes.end())
        return std::nullopt;
    const bool byteOrderMark = bytes.startsWith("\xEF\xBB\xBF");
    if (byteOrderMark)
        bytes = bytes.sliced(3);
    // Stateless: a sequence cut off at the end is an error, not something to wait for.
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = decoder.decode(bytes);
    Encoding read = Encoding::Utf8;
    if (decoder.hasError()) {
        // More characters that read as UTF-8 than places that do not: a UTF-8 file damaged in
        // places (cut off, a byte changed), which Shift_JIS would only read as nonsense.
        const auto invalid = text.count(QChar::ReplacementCharacter);
        const auto valid = std::count_if(text.begin(), text.end(), [](QChar c) {
            return c.unicode() >= 0x80 && c != QChar::ReplacementCharacter;
        });
        // Japanese editors of old save Shift_JIS by default; Windows' CP932 is what they write.
        QStringDecoder cp932("windows-31j", QStringDecoder::Flag::Stateless);
        if (byteOrderMark || valid >= invalid || !cp932.isValid())
            return std::nullopt;
        text = cp932.decode(bytes);
        if (cp932.hasError())
            return std::nullopt;
        read = Encoding::ShiftJis;
    }
    if (encoding)
        *encoding = read;

    IniDocument doc;
    const QStringView all(text);
    qsizetype start = 0;
    while (start < all.size()) {
        qsizetype end = start;
        while (end < all.size() && all[end] != u'\n' && all[end] != u'\r')
            ++end;
        doc.readLine(all.sliced(start, end - start));
        start = end + 1;
        if (end + 1 < all.size() && all[end] == u'\r' && all[end + 1] == u'\n')
            ++start;
    }
    doc.dropTrailingBlanks(doc.m_blocks.back());
    return doc;
}

void IniDocument::readLine(QStringView raw)
{
    Block *block = &m_blocks.back();
    const QStringView line = trimmedBlanks(raw);
    if (line == kHeader || line == kEndMarker)
        return; // ours: written afresh
    if (line.isEmpty() || isComment(line)) {
        block->lines.push_back(Line{-1, line.isEmpty() ? QString() : raw.toString()});
        return;
    }
    if (line.front() == u'[') {
        // A head as people write it: what follows its "]" (a comment, a typo) or a "]" forgotten
        // does not stop it from naming the section.
        const QStringView rest = line.sliced(1);
        const qsizetype close = findUnescaped(rest, u']');
        Block next;
        next.section = sectionIndex(unescaped(trimmedBlanks(close < 0 ? rest : rest.first(close))));
        next.head = raw.toString();
        // Comments right above a head speak of its section; blank lines before them end the block.
        qsizetype firstComment = qsizetype(block->lines.size());
        while (firstComment > 0 && block->lines[firstComment - 1].entry < 0 &&
               isComment(block->lines[firstComment - 1].text))
            --firstComment;
        for (qsizetype i = firstComment; i < qsizetype(block->lines.size()); ++i)
            next.above.append(block->lines[i].text);
        block->lines.resize(firstComment);
        dropTrailingBlanks(*block);
        m_blocks.push_back(std::move(next));
        m_sections[m_blocks.back().section].lastBlock = qsizetype(m_blocks.size()) - 1;
        return;
    }
    const qsizetype equals = findUnescaped(line, u'=');
    if (equals < 0) {
        block->lines.push_back(Line{-1, raw.toString()}); // no key: kept, read as nothing
        return;
    }
    if (block->section < 0) {
        // Keys before any head: the section without a name, written back where they stood.
        block->section = sectionIndex(u"");
        m_sections[block->section].lastBlock = 0;
    }
    Section &section = m_sections[block->section];
    const QString key = unescaped(trimmedBlanks(line.first(equals)));
    const QString folded = foldCase(key);
    const Line here{qsizetype(section.entries.size()), {}};
    const qsizetype blockIndex = qsizetype(m_blocks.size()) - 1;
    const qsizetype position = qsizetype(block->lines.size());
    Entry entry{key, unescaped(trimmedBlanks(line.sliced(equals + 1))), raw.toString(), blockIndex, position};
    if (const auto found = section.byFoldedName.constFind(folded); found != section.byFoldedName.constEnd()) {
        // The same key again: the later line counts, the earlier one stays as it was typed.
        Entry &earlier = section.entries[*found];
        m_blocks[earlier.block].lines[earlier.position] = Line{-1, earlier.line};
        entry.name = earlier.name;
        earlier = std::move(entry);
        block->lines.push_back(Line{*found, {}});
        return;
    }
    section.byFoldedName.insert(folded, here.entry);
    section.entries.push_back(std::move(entry));
    block->lines.push_back(here);
}

void IniDocument::dropTrailingBlanks(Block &block)
{
    while (!block.lines.empty() && block.lines.back().entry < 0 && block.lines.back().text.isEmpty())
        block.lines.pop_back();
}

qsizetype IniDocument::sectionIndex(QStringView name)
{
    const QString folded = foldCase(name);
    if (const auto found = m_byFoldedName.constFind(folded); found != m_byFoldedName.constEnd())
        return *found;
    m_sections.push_back(Section{name.toString(), {}, {}, -1});
    const qsizetype index = qsizetype(m_sections.size()) - 1;
    m_byFoldedName.insert(folded, index);
    return index;
}

QByteArray IniDocument::headerLine()
{
    return kHeader.toUtf8();
}

QByteArray IniDocument::toUtf8() const
{
    QString out;
    out += kHeader;
    out += u'\n';
    bool wroteBlock = false;
    for (qsizetype b = 0; b < qsizetype(m_blocks.size()); ++b) {
        const Block &block = m_blocks[b];
        if (b == 0 && block.lines.empty())
            continue;
        if (wroteBlock)
            out += u'\n'; // one blank line between blocks
        wroteBlock = true;
        for (const QString &comment : block.above) {
            out += comment;
            out += u'\n';
        }
        if (b > 0) {
            if (block.head.isEmpty()) {
                out += u'[';
                appendEscaped(out, m_sections[block.section].name, TextKind::Section);
                out += u']';
            } else {
                out += block.head;
            }
            out += u'\n';
        }
        for (const Line &line : block.lines) {
            if (line.entry < 0) {
                out += line.text;
            } else {
                const Entry &entry = m_sections[block.section].entries[line.entry];
                if (entry.line.isEmpty())
                    appendKeyLine(out, entry.name, entry.value);
                else
                    out += entry.line;
            }
            out += u'\n';
        }
    }
    return out.toUtf8();
}

const QString *IniDocument::value(QStringView section, QStringView key) const
{
    // Folded on the stack and looked up through a string that borrows the buffer: the clock reads
    // a score of settings a second, and none of them needs a string of its own.
    FoldBuffer folded;
    foldCaseInto(section, folded);
    const auto s = m_byFoldedName.constFind(QString::fromRawData(folded.constData(), folded.size()));
    if (s == m_byFoldedName.constEnd())
        return nullptr;
    const Section &found = m_sections[*s];
    folded.clear();
    foldCaseInto(key, folded);
    const auto k = found.byFoldedName.constFind(QString::fromRawData(folded.constData(), folded.size()));
    if (k == found.byFoldedName.constEnd())
        return nullptr;
    return &found.entries[*k].value;
}

bool IniDocument::setValue(QStringView sectionName, QStringView key, const QString &value)
{
    const qsizetype s = sectionIndex(sectionName);
    if (m_sections[s].lastBlock < 0) {
        m_blocks.push_back(Block{s, {}, {}, {}});
        m_sections[s].lastBlock = qsizetype(m_blocks.size()) - 1;
    }
    Section &section = m_sections[s];
    const QString folded = foldCase(key);
    if (const auto k = section.byFoldedName.constFind(folded); k != section.byFoldedName.constEnd()) {
        Entry &entry = section.entries[*k];
        if (entry.value == value)
            return false;
        entry.value = value;
        entry.line.clear(); // written afresh from now on
        return true;
    }
    Block &block = m_blocks[section.lastBlock];
    section.byFoldedName.insert(folded, qsizetype(section.entries.size()));
    section.entries.push_back(
        Entry{key.toString(), value, {}, section.lastBlock, qsizetype(block.lines.size())});
    block.lines.push_back(Line{qsizetype(section.entries.size()) - 1, {}});
    return true;
}

} // namespace settings
