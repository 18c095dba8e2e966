#pragma once
// Paints a Code 128-B symbol (usuarios/core/code128.h) into a rectangle:
// bars from the left edge, the module width chosen so the symbol fills the
// rectangle's width, no human-readable text.

#include <QRectF>
#include <QString>

class QPainter;

// False when the text cannot be encoded (nothing painted).
bool PintaCode128B(QPainter& pintor, const QRectF& area, const QString& texto);
