// The settings file's sections and keys in memory, and their text form in the file.
#include "settings/inidocument.h"

#include "settings/casefold.h"

#include <QStringDecoder>

namespace settings {

namespace {

constexpr QStringView kHeader =
    u"; Tavrin settings (UTF-8). Escapes: \\\\ \\n \\r \\t \\s (space) \\= \\[ \\] \\; \\# \\u{hex}";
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

std::optional<QString> unescaped(QStringView raw)
{
    QString out;
    out.reserve(raw.size());
    for (qsizetype i = 0; i < raw.size(); ++i) {
        const QChar c = raw[i];
        if (c != u'\\') {
            out += c;
            continue;
        }
        if (++i == raw.size())
            return std::nullopt;
        switch (raw[i].unicode()) {
        case u'\\':
        case u'=':
        case u'[':
        case u']':
        case u';':
        case u'#':
            out += raw[i];
            break;
        case u'n':
            out += u'\n';
            break;
        case u'r':
            out += u'\r';
            break;
        case u't':
            out += u'\t';
            break;
        case u's':
            out += u' ';
            break;
        case u'u': {
            if (++i == raw.size() || raw[i] != u'{')
                return std::nullopt;
            const qsizetype close = raw.indexOf(u'}', i);
            const qsizetype digits = close - i - 1;
            if (close < 0 || digits < 1 || digits > 6)
                return std::nullopt;
            char32_t code = 0;
            for (QChar digit : raw.sliced(i + 1, digits)) {
                const int value = hexValue(digit);
                if (value < 0)
                    return std::nullopt;
                code = code * 16 + char32_t(value);
            }
            if (code > 0x10FFFF)
                return std::nullopt;
            if (QChar::requiresSurrogates(code)) {
                out += QChar(QChar::highSurrogate(code));
                out += QChar(QChar::lowSurrogate(code));
            } else {
                out += QChar(char16_t(code)); // a lone surrogate unit stays one
            }
            i = close;
            break;
        }
        default:
            return std::nullopt;
        }
    }
    return out;
}

bool hasRawControl(QStringView line)
{
    for (QChar c : line) {
        if ((c.unicode() < 0x20 && c != u'\t') || c.unicode() == 0x7F)
            return true;
    }
    return false;
}

} // namespace

std::optional<IniDocument> IniDocument::parse(QByteArrayView bytes)
{
    // Stateless: a sequence cut off at the end is an error, not something to wait for.
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString text = decoder.decode(bytes);
    if (decoder.hasError())
        return std::nullopt;

    IniDocument doc;
    qsizetype section = -1;
    bool ended = false;
    for (QStringView line : QStringView(text).split(u'\n')) {
        if (line.endsWith(u'\r'))
            line.chop(1);
        if (hasRawControl(line))
            return std::nullopt;
        line = trimmedBlanks(line);
        if (line.isEmpty())
            continue;
        ended = false;
        if (line.front() == u';' || line.front() == u'#') {
            ended = line == kEndMarker;
            continue;
        }
        if (line.front() == u'[') {
            const QStringView rest = line.sliced(1);
            const qsizetype close = findUnescaped(rest, u']');
            if (close < 0 || !trimmedBlanks(rest.sliced(close + 1)).isEmpty())
                return std::nullopt;
            std::optional<QString> name = unescaped(trimmedBlanks(rest.first(close)));
            if (!name)
                return std::nullopt;
            const QString folded = foldCase(*name);
            const auto found = doc.m_byFoldedName.constFind(folded);
            if (found != doc.m_byFoldedName.constEnd()) {
                section = *found;
            } else {
                section = qsizetype(doc.m_sections.size());
                doc.m_sections.push_back(Section{*std::move(name), {}, {}});
                doc.m_byFoldedName.insert(folded, section);
            }
            continue;
        }
        const qsizetype equals = findUnescaped(line, u'=');
        if (section < 0 || equals < 0)
            return std::nullopt;
        std::optional<QString> key = unescaped(trimmedBlanks(line.first(equals)));
        std::optional<QString> value = unescaped(trimmedBlanks(line.sliced(equals + 1)));
        if (!key || !value)
            return std::nullopt;
        doc.setValue(doc.m_sections[section].name, *key, *value);
    }
    if (!ended)
        return std::nullopt;
    return doc;
}

QByteArray IniDocument::toUtf8() const
{
    QString out;
    out += kHeader;
    out += u'\n';
    for (const Section &section : m_sections) {
        out += u'[';
        appendEscaped(out, section.name, TextKind::Section);
        out += u"]\n";
        for (const Entry &entry : section.entries) {
            appendEscaped(out, entry.name, TextKind::Key);
            out += u'=';
            appendEscaped(out, entry.value, TextKind::Value);
            out += u'\n';
        }
        out += u'\n';
    }
    out += kEndMarker;
    out += u'\n';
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

void IniDocument::setValue(QStringView section, QStringView key, const QString &value)
{
    const QString foldedSection = foldCase(section);
    auto s = m_byFoldedName.constFind(foldedSection);
    if (s == m_byFoldedName.constEnd()) {
        s = m_byFoldedName.insert(foldedSection, qsizetype(m_sections.size()));
        m_sections.push_back(Section{section.toString(), {}, {}});
    }
    Section &target = m_sections[*s];
    const QString foldedKey = foldCase(key);
    const auto k = target.byFoldedName.constFind(foldedKey);
    if (k != target.byFoldedName.constEnd()) {
        target.entries[*k].value = value;
        return;
    }
    target.byFoldedName.insert(foldedKey, qsizetype(target.entries.size()));
    target.entries.push_back(Entry{key.toString(), value});
}

} // namespace settings
