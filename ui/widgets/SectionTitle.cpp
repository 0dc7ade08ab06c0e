/*
 * Styles a word-wrapped label as a 16 px semibold heading, with equal side padding.
 */
#include "widgets/SectionTitle.h"

SectionTitle::SectionTitle(const QString& text, int sidePadding, QWidget* parent) : QLabel(text, parent) {
  setContentsMargins(sidePadding, 20, sidePadding, 8);
  setStyleSheet(QStringLiteral("font-size: 16px; font-weight: 600;"));
  setWordWrap(true);
}
