/*
 * Draws a square pixmap of the given side: an antialiased rounded tile with a diagonal blue
 * gradient and a bold white "T" centred on it, over a transparent ground.
 */
#include "ProductLogo.h"

#include <QLinearGradient>
#include <QPainter>

QPixmap ProductLogo(int size)
{
    QPixmap pm(size, size);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    // At size 64 the margin is 64 / 24, about 2.67 px, which makes the tile about 58.7 px wide.
    const qreal margin = size / 24.0;
    const QRectF tile(margin, margin, size - 2 * margin, size - 2 * margin);
    QLinearGradient grad(0, 0, size, size);
    grad.setColorAt(0, QColor(0x2c, 0x5f, 0x9e));
    grad.setColorAt(1, QColor(0x12, 0x33, 0x5c));
    p.setBrush(grad);
    p.setPen(Qt::NoPen);
    p.drawRoundedRect(tile, size / 6.5, size / 6.5);
    QFont f = p.font();
    f.setPixelSize(size * 5 / 8);
    f.setBold(true);
    p.setFont(f);
    p.setPen(Qt::white);
    p.drawText(tile, Qt::AlignCenter, QStringLiteral("T"));
    return pm;
}
