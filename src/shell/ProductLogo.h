#pragma once
// The product's mark: a blue tile with the initial, drawn at any size.

#include <QPixmap>

QPixmap ProductLogo(int size);
