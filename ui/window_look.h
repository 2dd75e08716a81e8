#pragma once

#include <QColor>
#include <QFont>
#include <QPalette>
#include <QWidget>

// Colours and small look helpers shared by the windows. Fonts stay the platform's;
// only sizes, weights and colours are set.
namespace look {

inline const QColor kSilver(0xC0, 0xC0, 0xC0);
inline const QColor kMoneyGreen(0xC0, 0xDC, 0xC0);
inline const QColor kSkyBlue(0xA6, 0xCA, 0xF0);
inline const QColor kCream(0xFF, 0xFB, 0xF0);
inline const QColor kAqua(0x00, 0xFF, 0xFF);
inline const QColor kPaleGreen(0xCC, 0xFF, 0xCC);
inline const QColor kWhite(0xFF, 0xFF, 0xFF);
inline const QColor kGreen(0x00, 0x80, 0x00);
inline const QColor kMaroon(0x80, 0x00, 0x00);
inline const QColor kNavy(0x00, 0x00, 0x80);
inline const QColor kPurple(0x80, 0x00, 0x80);

// A fixed dialog without border icons: no system menu and no close box.
inline Qt::WindowFlags fixedDialogFlags() { return Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint; }

inline void setBackground(QWidget* widget, const QColor& color) {
    QPalette palette = widget->palette();
    palette.setColor(QPalette::Window, color);
    widget->setPalette(palette);
    widget->setAutoFillBackground(true);
}

// The colour of a widget's text, kept greyed when the widget is disabled.
inline void setTextColor(QWidget* widget, const QColor& color) {
    QPalette palette = widget->palette();
    for (const QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive}) {
        palette.setColor(group, QPalette::WindowText, color);
        palette.setColor(group, QPalette::Text, color);
        palette.setColor(group, QPalette::ButtonText, color);
    }
    widget->setPalette(palette);
}

inline void setBaseColor(QWidget* widget, const QColor& color) {
    QPalette palette = widget->palette();
    palette.setColor(QPalette::Base, color);
    widget->setPalette(palette);
}

inline void setPixelFont(QWidget* widget, int pixels, bool bold = false) {
    QFont font = widget->font();
    font.setPixelSize(pixels);
    font.setBold(bold);
    widget->setFont(font);
}

inline void setBold(QWidget* widget, bool underline = false) {
    QFont font = widget->font();
    font.setBold(true);
    font.setUnderline(underline);
    widget->setFont(font);
}

}  // namespace look
