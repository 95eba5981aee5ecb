#pragma once
// The texts a widget draws and the colours it draws them in, as painting it
// gives them: what the user sees, whichever palette, style or style sheet
// chose the colour. Read from the painter's state, not from pixels, so that
// no font needs to be installed.
//
//   QVERIFY(DrawnTextColours(button).contains(qorTrans::kUntranslatedColour));

#include <QColor>
#include <QList>
#include <QString>

class QWidget;

struct DrawnText {
    QString text;
    QColor colour;
};

// Every text drawn when `widget` paints itself (not its child widgets).
QList<DrawnText> DrawnTexts(QWidget* widget);
// The colours of those texts, each once.
QList<QColor> DrawnTextColours(QWidget* widget);
