#pragma once
// Text from outside the program (a location a ticket or exchange file
// brought, a session or operator name, a country, language or login name, a
// server's text) may be of any length. A window showing it stays within its
// screen, and what it lists stays whole to be chosen:
//   - a list box asks for the width of its widest entry, but never more than
//     ListWidthBound, however its entries change; its opened list is at most
//     OutsideTextWidth wide, an entry too long for it drawn cut short and
//     held whole; the box of an editable list holds an entry chosen whole;
//   - a label showing such a text gets it through ShowOutsideText: each line
//     cut short with an ellipsis where it would pass OutsideTextWidth, so
//     that the label never asks for more.
// Line edits, lists, trees and grids ask for a size of their own whatever
// they hold, and need nothing.
//
//   qorForms::BoundListWidths(window);          // forms: at each showing
//   qorForms::ShowOutsideText(panel, text);     // a label's text

#include <QString>

class QLabel;
class QWidget;

namespace qorForms {

// The widest a label or an opened list showing text from outside gets:
// three quarters of its screen.
int OutsideTextWidth(const QWidget* w);

// The widest a list box showing text from outside asks to be: sixty average
// characters of its font, and never more than half of its screen.
int ListWidthBound(const QWidget* list);

// Every list box under `root` asks for the width of its widest entry up to
// ListWidthBound, from now on as its entries change (a list box is bound
// once; calling again is harmless). Forms get it at each showing; windows of
// another kind call it.
void BoundListWidths(QWidget* root);

// Shows `text` in `label`, each of its lines cut short with an ellipsis
// where it would be wider than OutsideTextWidth. Only the start of a long
// line is measured.
void ShowOutsideText(QLabel* label, const QString& text);

} // namespace qorForms
