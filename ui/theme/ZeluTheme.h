#pragma once

#include <QColor>
#include <QPalette>
#include <QString>

class QApplication;

// The brand's named colours and shapes, one set for light and one for dark.
struct ThemeTokens {
  bool dark = false;
  QColor primary;      // teal seed
  QColor secondary;    // navy
  QColor tertiary;     // coral
  QColor error;
  QColor surface;      // cards, dialogs
  QColor background;   // pages and app bars
  QColor appBarText;
  QColor inputFill;
  QColor onSurface;
  QColor muted;        // secondary text
  QColor outline;      // the outline-variant of enabled inputs
  QColor onPrimary;
  int radius = 12;
  int buttonHeight = 52;

  static ThemeTokens light();
  static ThemeTokens dark_();
};

class ZeluTheme {
 public:
  static ThemeTokens tokens(bool dark) { return dark ? ThemeTokens::dark_() : ThemeTokens::light(); }
  static QPalette palette(const ThemeTokens& t);
  // One style sheet for the whole program, generated from the tokens.
  static QString styleSheet(const ThemeTokens& t);
  // Whether the system asks for dark: read from the platform's own palette.
  static bool systemPrefersDark();
  // Registers the brand font (or falls back to the system's Arabic font) and answers the family.
  static QString loadFont();
  // Palette, style sheet and font on the whole application.
  static void apply(QApplication& app, bool dark);
  static const ThemeTokens& current();
};
