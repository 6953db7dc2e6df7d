#pragma once
// Shared by the end-to-end tests that look at the pictures the viewer wrote.
#include <QColor>
#include <QImage>
#include <QRect>
#include <QString>

#include <functional>

namespace E2E {

// Pixels of a picture file inside area (clipped to the picture) whose colour passes the test.
inline int CountPixels(const QString& file, const QRect& area, const std::function<bool(const QColor&)>& test)
{
    const QImage image(file);
    const QRect inside = area.intersected(image.rect());
    int count = 0;
    for (int y = inside.top(); y <= inside.bottom(); ++y)
        for (int x = inside.left(); x <= inside.right(); ++x)
            count += int(test(image.pixelColor(x, y)));
    return count;
}

} // namespace E2E
