#pragma once
// The procedures of modUtility that work on widgets: checking text boxes by
// their format code, filling lists and emptying grids. The computations
// behind them are widget-free (modUtility.h).

#include <QString>

class QComboBox;
class QLineEdit;
class QListWidget;
class QTableWidget;
class QWidget;
class cConn;

namespace modUtility {

// Checks one text box by the format code in its dynamic property "Tag" ("2",
// "2P", "2P-", "4", anything else 0 decimals): an empty box receives 0, a
// number is re-formatted with the code's decimals, a percentage out of range
// shows message 1079 ("2P") or 1091 ("2P-") and keeps the focus. With
// `report` (the box is being left), a box holding no number shows message
// 1109 (1199 for a number beyond 15 significant digits) and keeps the focus,
// and a box the user emptied shows 1109 and gets back the last number it
// held (qorFields::kLastValueProperty), the focus going on.
// Returns whether the box holds a number.
bool CheckControl(QLineEdit* box, bool report);

// A line edit that stands for a masked edit box carries this dynamic property
// (true): its form reads and checks its value itself, and the form check
// leaves its text alone.
inline constexpr char kMaskedProperty[] = "masked";

// Checks the text boxes of a form before it saves (the editors inside combo
// and spin boxes and the masked boxes excepted): false when a plain box holds
// no number (an empty box counts as 0) or a negative amount where it holds
// one (qorFields::RefuseNegative), or when a numeric box (jexTxtDbl),
// which checks itself when it is left, shows an entry of the user's that it
// refuses or refused (no number, a number out of its range, a negative
// amount). Nothing is shown and no text is rewritten: a year stays
// "2001". A range is the leaving's business: a number out of range that the
// program wrote into a box is kept and used. Boxes whose name ends with
// "Guide" never make the result False. The caller shows message 1040 and
// saves nothing when it is False.
bool CheckFormControls(QWidget* form);

// Empties the list, then adds the field `field` of every row of the query, in
// row order. Returns the number of items added (0 after a failure, which is
// logged).
int FillList(QComboBox* list, cConn& conn, const QString& sql, const QString& field);
int FillList(QListWidget* list, cConn& conn, const QString& sql, const QString& field);

// Empties the text of every cell of every row but the first (the header
// row), in all columns.
void ClearGrid(QTableWidget* grid);

} // namespace modUtility
