// Japanese faces for the face names of the designs, their real bold, and fonts built from stored texts.
#include "ui/fonts.h"

#include "common/readings.h"

#include <QApplication>
#include <QFontDatabase>
#include <QFontInfo>
#include <QRawFont>
#include <QStringList>

#include <algorithm>
#include <optional>

namespace ui {

namespace {

// Largest size in points taken from a text; beyond it Qt draws nothing useful.
constexpr float kMaxPoints = 2048.0f;

// The serif face behind the Mincho faces, and the real bold a bold Mincho is drawn in.
const QString kSerifFace = QStringLiteral("Noto Serif CJK JP");

bool isMincho(const QString &face)
{
    static const QStringList faces{QStringLiteral("ＭＳ 明朝"),   QStringLiteral("MS Mincho"),
                                   QStringLiteral("ＭＳ Ｐ明朝"), QStringLiteral("MS PMincho"),
                                   QStringLiteral("IPAMincho"),   QStringLiteral("IPAPMincho")};
    return faces.contains(face, Qt::CaseInsensitive);
}

// Whether the face `font` loads first has a glyph for every character of `text` beyond ASCII.
bool holdsEveryCharacter(const QFont &font, QStringView text)
{
    std::optional<QRawFont> face;
    for (qsizetype i = 0; i < text.size(); ++i) {
        char32_t c = text[i].unicode();
        if (c < 0x80)
            continue;
        if (QChar::isHighSurrogate(c) && i + 1 < text.size() && text[i + 1].isLowSurrogate()) {
            c = QChar::surrogateToUcs4(text[i], text[i + 1]);
            ++i;
        }
        if (!face)
            face = QRawFont::fromFont(font); // the face of the font's first engine, as it draws
        if (!face->supportsCharacter(c))
            return false;
    }
    return true;
}

bool hasOwnBold(const QString &family)
{
    const QStringList styles = QFontDatabase::styles(family);
    return std::any_of(styles.begin(), styles.end(), [&](const QString &style) {
        return QFontDatabase::weight(family, style) >= QFont::DemiBold;
    });
}

} // namespace

QFont drawingFont(const QFont &font)
{
    if (font.weight() < QFont::DemiBold || !isMincho(font.family()))
        return font;
    static const bool serifHasBold = hasOwnBold(kSerifFace); // the installed faces stay
    if (hasOwnBold(QFontInfo(font).family()) || !serifHasBold)
        return font;
    QFont drawn = font;
    drawn.setFamilies({kSerifFace, font.family()});
    return drawn;
}

QFont withInstalledFaces(const QFont &font, QStringView text)
{
    if (font.families().size() > 1)
        return font;
    const QStringList standIns = QFont::substitutes(font.family());
    if (standIns.isEmpty())
        return font;
    // The faces' own names, as the font database lists them: asking fontconfig what a name stands
    // for costs as much as laying out a label.
    static const QStringList installed = QFontDatabase::families(); // the installed faces stay
    const auto isInstalled = [](const QString &face) {
        return installed.contains(face, Qt::CaseInsensitive);
    };
    if (isInstalled(font.family()))
        return font;
    QFont faces = font;
    // The first stand-in installed, alone: Qt asks fontconfig for the fallbacks of a list of faces
    // for every script of a text, but of a single face only for a character it lacks.
    const auto first = std::find_if(standIns.begin(), standIns.end(), isInstalled);
    if (first == standIns.end()) {
        faces.setFamilies(standIns);
        return faces;
    }
    faces.setFamily(*first);
    if (!holdsEveryCharacter(faces, text))
        faces.setFamilies(QStringList(first, standIns.end()));
    return faces;
}

void registerFontSubstitutions()
{
    const QStringList mincho{QStringLiteral("IPAMincho"), kSerifFace};
    const QStringList pMincho{QStringLiteral("IPAPMincho"), kSerifFace};
    const QStringList pGothic{QStringLiteral("IPAPGothic"), QStringLiteral("Noto Sans CJK JP")};
    const QStringList gothic{QStringLiteral("IPAGothic"), QStringLiteral("Noto Sans Mono CJK JP")};
    QFont::insertSubstitutions(QStringLiteral("ＭＳ 明朝"), mincho);
    QFont::insertSubstitutions(QStringLiteral("MS Mincho"), mincho);
    QFont::insertSubstitutions(QStringLiteral("ＭＳ Ｐ明朝"), pMincho);
    QFont::insertSubstitutions(QStringLiteral("MS PMincho"), pMincho);
    QFont::insertSubstitutions(QStringLiteral("ＭＳ Ｐゴシック"), pGothic);
    QFont::insertSubstitutions(QStringLiteral("MS PGothic"), pGothic);
    QFont::insertSubstitutions(QStringLiteral("ＭＳ ゴシック"), gothic);
    QFont::insertSubstitutions(QStringLiteral("MS Gothic"), gothic);
}

void installDesignFonts()
{
    registerFontSubstitutions();
    QApplication::setFont(QFont(QStringLiteral("ＭＳ Ｐゴシック"), 9));
}

QFont fontFromTexts(const QFont &base, const QString &face, const QString &sizeText, const QString &boldText,
                    const QString &italicText, bool *ok)
{
    QFont font = base;
    bool allRead = true;
    if (face.isEmpty())
        allRead = false;
    else
        font.setFamily(face);
    const std::optional<float> size = common::readSingle(sizeText);
    if (size && *size > 0.0f && *size <= kMaxPoints)
        font.setPointSizeF(*size);
    else
        allRead = false;
    if (const std::optional<bool> bold = common::readBoolean(boldText))
        font.setBold(*bold);
    else
        allRead = false;
    if (const std::optional<bool> italic = common::readBoolean(italicText))
        font.setItalic(*italic);
    else
        allRead = false;
    if (ok)
        *ok = allRead;
    return font;
}

} // namespace ui
