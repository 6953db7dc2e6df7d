#pragma once
// Pictures the loopback servers of the tests hand out.
#include <QBuffer>
#include <QColor>
#include <QImage>

namespace Tavlo::Test {

// A PNG of one colour, opaque.
inline QByteArray SolidPng(QSize size, QColor colour)
{
    QImage picture(size, QImage::Format_RGB32);
    picture.fill(colour);
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    picture.save(&buffer, "PNG");
    return png;
}

} // namespace Tavlo::Test
