// Japanese faces for the face names of the designs, their real bold, and fonts built from stored texts.
#pragma once

#include <QFont>
#include <QString>

namespace ui {

// Maps the design's face names (ＭＳ 明朝, ＭＳ Ｐゴシック, ...) to installed Japanese faces, so
// that a Mincho stays a serif and a P-Gothic stays proportional. Call once at start, before
// any font is used. Faces not known at all are left to fontconfig, which falls back to a face
// with Japanese glyphs.
void registerFontSubstitutions();

// The substitutions above, and the face every control has unless its design names another:
// ＭＳ Ｐゴシック at 9 points, in which the designs' captions fit their places.
void installDesignFonts();

// The font that draws `font`. Bold in a Mincho face (ＭＳ 明朝 and the faces that stand in for it)
// whose installed face has no bold of its own is drawn in a serif face with Japanese glyphs and a
// real bold, where one is installed (Noto Serif CJK JP): thickened by Qt, a Mincho reads like a
// Gothic. Any other font is returned as it is.
QFont drawingFont(const QFont &font);

// `font` with a face name of the designs that no installed face has (ＭＳ 明朝, ...) replaced by
// the faces that stand in for it, which draw the same glyphs: Qt then looks up no face by that
// name for each script of a text, a good part of the first measuring of a label. The first
// stand-in installed alone, or, for a `text` with a character that one lacks, all of them in
// their order (a character IPA Mincho lacks, as ㋿, then comes from the other Mincho).
QFont withInstalledFaces(const QFont &font, QStringView text = {});

// base with the face as given, the size read as a number of points (fractions kept) and bold
// and italic read as boolean texts. A text that does not read (a size of "abc", 0 or below,
// a bold of "yes", an empty face) leaves that property as in base and sets *ok to false.
QFont fontFromTexts(const QFont &base, const QString &face, const QString &sizeText, const QString &boldText,
                    const QString &italicText, bool *ok = nullptr);

} // namespace ui
