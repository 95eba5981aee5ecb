#include "modUtilityWidgets.h"

#include "qorMessages.h"
#include "cConn.h"
#include "jexTxtDbl.h"
#include "qorFieldBoxes.h"
#include "modUtility.h"
#include "qorErrors.h"
#include "qorTrans.h"

#include <QAbstractItemView>
#include <QAbstractSpinBox>
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPointer>
#include <QTableWidget>
#include <QTimer>

namespace modUtility {

namespace {

const char* const kFillListSource = "modUtility.FillList([Object],[cConn],[string],[string])";

void focusBack(QLineEdit* box)
{
    // Called while the focus may be moving elsewhere: put it back after.
    QPointer<QLineEdit> p(box);
    QTimer::singleShot(0, box, [p] {
        if (p && p->isVisible() && p->isEnabled()) {
            p->setFocus(Qt::OtherFocusReason);
            p->selectAll();
        }
    });
}

struct BoxResult {
    bool isNumber = false;
    bool inRange = true;
};

// The check of one box: by CheckControl (re-formatting the box, telling a
// range, and with `report` a text that is no number), or by the form check
// (`formCheck`: nothing shown, nothing rewritten).
BoxResult checkBox(QLineEdit* box, bool report, bool formCheck)
{
    // An emptied box is told once and gets its last number back, as a
    // numeric box does; a box that never held a number takes 0.
    if (report && !formCheck && box->text().trimmed().isEmpty() &&
        !box->property(qorFields::kLastValueProperty).toString().isEmpty()) {
        qorTrans::ShowMessage(qorMsg::kNotANumber);
        qorFields::PutLastValueBack(box);
    }
    const NumberCheck r = CheckNumberText(box->text(), box->property("Tag").toString());
    BoxResult out;
    out.isNumber = r.isNumber;
    if (formCheck)
        return out;
    if (r.text != box->text())
        box->setText(r.text);
    if (r.isNumber && r.rangeMessage != 0) {
        out.inRange = false;
        qorTrans::ShowMessage(r.rangeMessage);
        focusBack(box);
    }
    if (!r.isNumber && report) {
        qorTrans::ShowMessage(r.refusal);
        focusBack(box);
    }
    return out;
}

// A line edit that is part of another widget (the editor of a combo box, a
// spin box or a grid) is not a text box of the form.
bool isPartOfOtherWidget(const QLineEdit* box, const QWidget* form)
{
    for (const QWidget* w = box->parentWidget(); w && w != form; w = w->parentWidget()) {
        if (qobject_cast<const QComboBox*>(w) || qobject_cast<const QAbstractSpinBox*>(w) ||
            qobject_cast<const QAbstractItemView*>(w))
            return true;
    }
    return false;
}

} // namespace

bool CheckControl(QLineEdit* box, bool report)
{
    if (!box) {
        qorErrors::LogError(91, QStringLiteral("Object variable not set"),
                            QStringLiteral("modUtility.CheckControl([TextBox],[Boolean])"));
        return false;
    }
    return checkBox(box, report, false).isNumber;
}

bool CheckFormControls(QWidget* form)
{
    if (!form) {
        qorErrors::LogError(91, QStringLiteral("Object variable not set"),
                            QStringLiteral("modUtility.CheckControl([Form])"));
        return false;
    }
    bool result = true;
    const QList<QLineEdit*> boxes = form->findChildren<QLineEdit*>();
    for (QLineEdit* box : boxes) {
        if (isPartOfOtherWidget(box, form) || box->property(kMaskedProperty).toBool())
            continue;
        bool valid;
        if (auto* numeric = qobject_cast<jexTxtDbl*>(box)) {
            // A numeric box took or refused its number when it was left, and
            // what the program wrote into it stands, in or out of the box's
            // range; it fails only while it shows an entry of the user's that
            // it refuses (no number, out of range, a negative amount).
            valid = numeric->Model().Holds(numeric->text());
            // A number typed and not yet taken (a button pressed without the
            // focus leaving the box) is what gets saved.
            if (valid)
                numeric->CheckValue();
        } else {
            valid = checkBox(box, false, true).isNumber;
            // A box holding an amount refused a negative one when it was left.
            bool ok = false;
            if (valid && box->property(qorFields::kNegativeMessageProperty).toLongLong() != 0 &&
                ParseNumber(box->text(), &ok) < 0 && ok)
                valid = false;
        }
        if (!valid && !box->objectName().endsWith(QLatin1String("Guide")))
            result = false;
    }
    return result;
}

namespace {

// Both kinds of list: emptied, then the field of every row added in order.
template <typename List>
int fillList(List* list, cConn& conn, const QString& sql, const QString& field)
{
    if (!list)
        return 0;
    list->clear();
    const QStringList items = QueryList(conn, sql, field, nullptr, QString::fromLatin1(kFillListSource));
    list->addItems(items);
    return int(items.size());
}

} // namespace

int FillList(QComboBox* list, cConn& conn, const QString& sql, const QString& field)
{
    return fillList(list, conn, sql, field);
}

int FillList(QListWidget* list, cConn& conn, const QString& sql, const QString& field)
{
    return fillList(list, conn, sql, field);
}

void ClearGrid(QTableWidget* grid)
{
    if (!grid)
        return;
    for (int r = 1; r < grid->rowCount(); ++r)
        for (int c = 0; c < grid->columnCount(); ++c)
            if (QTableWidgetItem* item = grid->item(r, c))
                item->setText(QString());
}

} // namespace modUtility
