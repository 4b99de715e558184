/*
 * Turns the font faces and colours of a design into what Qt can show here. A face is used if it is
 * installed, otherwise a known substitute is tried; designFont and familyWithLetters both go
 * through fontFamilyFor for this.
 */
#include "ui/appearance.h"

#include <QFontDatabase>
#include <QFontInfo>
#include <QFontMetrics>
#include <QRawFont>
#include <QWidget>

namespace ui {
namespace {

QString substituteFor(const QString& face) {
    const QString f = face.toLower();
    if (f == QLatin1String("arial") || f == QLatin1String("ms sans serif"))
        return QStringLiteral("Liberation Sans");
    if (f == QLatin1String("verdana")) return QStringLiteral("DejaVu Sans");
    if (f == QLatin1String("times new roman")) return QStringLiteral("Liberation Serif");
    if (f == QLatin1String("courier new")) return QStringLiteral("Liberation Mono");
    return {};
}

bool installed(const QString& family) {
    return QFontDatabase::families().contains(family, Qt::CaseInsensitive);
}

}  // namespace

QString fontFamilyFor(const QString& designedFace) {
    if (installed(designedFace)) return designedFace;
    const QString substitute = substituteFor(designedFace);
    if (!substitute.isEmpty() && installed(substitute)) return substitute;
    return designedFace;
}

QFont designFont(const QString& designedFace, double points, bool bold, bool underline) {
    QFont font(fontFamilyFor(designedFace));
    font.setPointSizeF(points);
    font.setBold(bold);
    font.setUnderline(underline);
    return font;
}

bool fontCoversTurkish(const QFont& font) {
    const QFontMetrics metrics(font);
    for (const QChar c : QStringLiteral(u"çğıöşüÇĞİÖŞÜ")) {
        if (!metrics.inFont(c)) return false;
    }
    return true;
}

QString familyWithLetters(const QStringList& faces, const QString& text) {
    for (const QString& face : faces) {
        const QString family = fontFamilyFor(face);
        // fontFamilyFor may return a family that is missing, hence the second look.
        if (!installed(family)) continue;
        const QFont font(family);
        // QFontInfo tells which font is really used; another family's letters would prove nothing
        // about this one.
        if (QFontInfo(font).family().compare(family, Qt::CaseInsensitive) != 0) continue;
        const QRawFont raw = QRawFont::fromFont(font);
        if (!raw.isValid()) continue;
        bool all = true;
        // Works on whole code points, so a surrogate pair is tested as one character. Empty text
        // accepts the first usable family.
        for (const uint c : text.toUcs4()) all = all && (c == ' ' || raw.supportsCharacter(c));
        if (all) return family;
    }
    return faces.isEmpty() ? QString() : fontFamilyFor(faces.first());
}

// Red is the lowest byte: 0x0000FF is red and 0xFF0000 blue.
QColor designColor(std::uint32_t bgr) {
    return QColor(static_cast<int>(bgr & 0xFF), static_cast<int>((bgr >> 8) & 0xFF),
                  static_cast<int>((bgr >> 16) & 0xFF));
}

void setBackColor(QWidget* control, const QColor& color) {
    QPalette p = control->palette();
    // Widgets differ in the role they paint their background with, so all three are set.
    p.setColor(QPalette::Window, color);
    p.setColor(QPalette::Base, color);
    p.setColor(QPalette::Button, color);
    control->setPalette(p);
    control->setAutoFillBackground(true);
}

}  // namespace ui
