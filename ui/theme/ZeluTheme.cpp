/*
 * Builds the program's look from one ThemeTokens value. light() sets every colour, and dark_()
 * copies it and overrides the surface and text colours. apply() stores the chosen set as the
 * current tokens, then pushes the font, palette and a generated style sheet onto the application.
 * Widgets that paint themselves read current() when they paint, so they follow the last apply().
 * The style sheet targets object names and dynamic properties (card, variant, role) that widgets
 * set elsewhere.
 */
#include "theme/ZeluTheme.h"

#include <QApplication>
#include <QFontDatabase>
#include <QGuiApplication>

namespace {

// Light until apply() runs, so current() can be read before any theme is applied.
ThemeTokens g_current = ThemeTokens::light();

// Hex with alpha, #AARRGGBB, the form the style sheet rules below are built with.
QString rgb(const QColor& c) { return c.name(QColor::HexArgb); }

}  // namespace

ThemeTokens ThemeTokens::light() {
  ThemeTokens t;
  t.dark = false;
  t.primary = QColor(0x0E, 0x9F, 0x8E);
  t.secondary = QColor(0x12, 0x35, 0x5B);
  t.tertiary = QColor(0xFF, 0x7A, 0x59);
  t.error = QColor(0xD9, 0x3F, 0x3F);
  t.surface = Qt::white;
  t.background = QColor(0xF4, 0xF6, 0xF8);
  t.appBarText = QColor(0x12, 0x35, 0x5B);
  t.inputFill = Qt::white;
  t.onSurface = QColor(0x17, 0x1D, 0x1C);
  t.muted = QColor(0x5B, 0x66, 0x70);
  t.outline = QColor(0xC4, 0xCB, 0xCA);
  t.onPrimary = Qt::white;
  return t;
}

ThemeTokens ThemeTokens::dark_() {
  // Primary, secondary, tertiary, error and onPrimary keep their light values.
  ThemeTokens t = light();
  t.dark = true;
  t.surface = QColor(0x12, 0x1A, 0x21);
  t.background = QColor(0x0B, 0x11, 0x16);
  t.appBarText = Qt::white;
  t.inputFill = QColor(0x17, 0x22, 0x2B);
  t.onSurface = QColor(0xE3, 0xE8, 0xEC);
  t.muted = QColor(0x9A, 0xA6, 0xB0);
  t.outline = QColor(0x3A, 0x47, 0x52);
  return t;
}

QPalette ZeluTheme::palette(const ThemeTokens& t) {
  QPalette p;
  p.setColor(QPalette::Window, t.background);
  p.setColor(QPalette::WindowText, t.onSurface);
  p.setColor(QPalette::Base, t.inputFill);
  p.setColor(QPalette::AlternateBase, t.background);
  p.setColor(QPalette::Text, t.onSurface);
  p.setColor(QPalette::PlaceholderText, t.muted);
  p.setColor(QPalette::Button, t.surface);
  p.setColor(QPalette::ButtonText, t.onSurface);
  p.setColor(QPalette::Highlight, t.primary);
  p.setColor(QPalette::HighlightedText, t.onPrimary);
  p.setColor(QPalette::ToolTipBase, t.secondary);
  p.setColor(QPalette::ToolTipText, Qt::white);
  p.setColor(QPalette::Link, t.primary);
  // The disabled group overrides only these three text roles; the other disabled colours keep
  // QPalette's defaults.
  p.setColor(QPalette::Disabled, QPalette::Text, t.muted);
  p.setColor(QPalette::Disabled, QPalette::WindowText, t.muted);
  p.setColor(QPalette::Disabled, QPalette::ButtonText, t.muted);
  return p;
}

QString ZeluTheme::styleSheet(const ThemeTokens& t) {
  // The corner radius for every rounded rule: 12 gives "12px".
  const QString r = QString::number(t.radius);
  QString css;
  css += QStringLiteral("QWidget#page { background: %1; }\n").arg(rgb(t.background));
  css += QStringLiteral("QFrame[card=\"true\"] { background: %1; border: none; border-radius: %2px; }\n")
             .arg(rgb(t.surface), r);
  css += QStringLiteral(
             "QLineEdit, QPlainTextEdit, QTextEdit, QComboBox, QSpinBox, QDoubleSpinBox, QDateEdit {"
             " background: %1; color: %2; border: 1px solid %3; border-radius: %4px; padding: 14px 16px; }\n")
             .arg(rgb(t.inputFill), rgb(t.onSurface), rgb(t.outline), r);
  css += QStringLiteral(
             "QLineEdit:focus, QPlainTextEdit:focus, QTextEdit:focus, QComboBox:focus, QSpinBox:focus,"
             " QDoubleSpinBox:focus, QDateEdit:focus { border: 1.5px solid %1; }\n")
             .arg(rgb(t.primary));
  css += QStringLiteral("QLineEdit:disabled { color: %1; border-color: transparent; }\n").arg(rgb(t.muted));
  // min-height is 4px less than buttonHeight, so 52 gives 48px.
  css += QStringLiteral(
             "QPushButton { min-height: %1px; border-radius: %2px; font-weight: 600; padding: 0 20px;"
             " background: %3; color: %4; border: none; }\n")
             .arg(t.buttonHeight - 4)
             .arg(r, rgb(t.primary), rgb(t.onPrimary));
  // darker(110) divides the brightness by 1.1 for the hover colour.
  css += QStringLiteral("QPushButton:hover { background: %1; }\n").arg(rgb(t.primary.darker(110)));
  css += QStringLiteral("QPushButton:disabled { background: %1; color: %2; }\n")
             .arg(rgb(t.outline), rgb(t.muted));
  // These rules select on the variant property, so they are more specific than the plain
  // QPushButton rule and override its background and colour.
  css += QStringLiteral(
             "QPushButton[variant=\"outlined\"] { background: transparent; color: %1; border: 1px solid %1; }\n")
             .arg(rgb(t.primary));
  css += QStringLiteral(
             "QPushButton[variant=\"text\"] { background: transparent; color: %1; min-height: 36px; padding: 0 8px; }\n")
             .arg(rgb(t.primary));
  css += QStringLiteral("QPushButton[variant=\"danger\"] { background: %1; color: white; }\n").arg(rgb(t.error));
  css += QStringLiteral(
             "QScrollArea { background: transparent; border: none; }\n"
             "QScrollBar:vertical { background: transparent; width: 10px; margin: 2px; }\n"
             "QScrollBar:horizontal { background: transparent; height: 10px; margin: 2px; }\n"
             "QScrollBar::handle { background: %1; border-radius: 3px; min-height: 32px; min-width: 32px; }\n"
             "QScrollBar::add-line, QScrollBar::sub-line { width: 0; height: 0; }\n"
             "QScrollBar::add-page, QScrollBar::sub-page { background: transparent; }\n")
             .arg(rgb(t.outline));
  css += QStringLiteral("QToolButton::menu-indicator { image: none; width: 0; }\n");
  // The arrow image is picked by file name from the muted colour: name() gives "#rrggbb", and
  // mid(1).toUpper() drops the "#" and uppercases it, so a matching resource has to exist for each
  // theme's muted colour.
  css += QStringLiteral("QComboBox::drop-down { border: none; width: 32px; }\n"
                        "QComboBox::down-arrow { image: url(:/assets/icons/chevron_down_%4.svg); width: 16px; height: 16px; }\n"
                        "QComboBox QAbstractItemView { background: %1; color: %2; selection-background-color: %3; }\n")
             .arg(rgb(t.surface), rgb(t.onSurface), rgb(t.primary), t.muted.name().mid(1).toUpper());
  css += QStringLiteral("QLabel[role=\"title\"] { color: %1; font-size: 20px; font-weight: 600; }\n")
             .arg(rgb(t.appBarText));
  css += QStringLiteral("QLabel[role=\"muted\"] { color: %1; }\n").arg(rgb(t.muted));
  css += QStringLiteral("QLabel[role=\"error\"] { color: %1; }\n").arg(rgb(t.error));
  return css;
}

bool ZeluTheme::systemPrefersDark() {
  // Qt 6.4 has no colour-scheme hint; the platform's palette, read before ours replaces it, tells.
  return QGuiApplication::palette().color(QPalette::Window).lightness() < 128;
}

QString ZeluTheme::loadFont() {
#ifdef ZELU_BRAND_FONT
  // Only with ZELU_BRAND_FONT defined are the bundled fonts registered; the family is taken from
  // the first file that loads, and the rest are still registered.
  QString family;
  for (const char* f : {":/fonts/IBMPlexSansArabic_400Regular.ttf", ":/fonts/IBMPlexSansArabic_500Medium.ttf",
                        ":/fonts/IBMPlexSansArabic_600SemiBold.ttf", ":/fonts/IBMPlexSansArabic_700Bold.ttf"}) {
    const int id = QFontDatabase::addApplicationFont(QString::fromLatin1(f));
    if (id >= 0 && family.isEmpty()) family = QFontDatabase::applicationFontFamilies(id).value(0);
  }
  if (!family.isEmpty()) return family;
#endif
  // Used when the macro is off or when no file loads.
  return QStringLiteral("Noto Sans Arabic");
}

void ZeluTheme::apply(QApplication& app, bool dark) {
  // Stored before the palette and style sheet change, so repaints caused by them read the new
  // tokens.
  g_current = tokens(dark);
  QFont font(loadFont());
  // 10.5pt for every widget that sets no size of its own.
  font.setPointSizeF(10.5);
  app.setFont(font);
  app.setPalette(palette(g_current));
  app.setStyleSheet(styleSheet(g_current));
}

const ThemeTokens& ZeluTheme::current() { return g_current; }
