#pragma once
// AccessibilityCheck: what a guest with a screen reader, weak sight or large fingers meets on a
// drawn screen. Looks at the items under a root and at the pixels they were drawn with:
// - "name": a tappable element (a button, a mouse area) without an accessible role and name;
// - "contrast": text whose contrast against the pixels behind it is below 4.5:1 (3:1 for large
//   text: 24 layout units, or 18.67 bold);
// - "size": a tap target smaller than 44x44 layout units;
// - "alternative": a picture whose content gives a text alternative that no accessible name carries.
#include <QColor>
#include <QHash>
#include <QImage>
#include <QList>
#include <QRectF>
#include <QString>

class QQuickItem;

namespace Tavlo::App {

struct AccessibilityFinding
{
    QString check;               // name, contrast, size, alternative
    const QQuickItem* item = {}; // what was found
    QString text;                // its visible text or name, for the reader of the report
    QString detail;              // what is wrong, with the measured figure
};

namespace AccessibilityCheck {

constexpr double kMinTarget = 44;          // layout units, each side
constexpr double kNormalRatio = 4.5;       // contrast of body text
constexpr double kLargeRatio = 3.0;        // contrast of large text
constexpr double kLargePixels = 24;        // 18 pt
constexpr double kLargeBoldPixels = 18.66; // 14 pt

// Relative luminance of an opaque colour (sRGB), 0 to 1.
double Luminance(const QColor& colour);
// Contrast ratio of two opaque colours, 1 to 21.
double Contrast(const QColor& a, const QColor& b);

// Checks every visible item under root. picture is the window's grab (scene pixels times
// pixelRatio); alternatives holds, per picture item, the text alternative its content gives.
QList<AccessibilityFinding> Check(QQuickItem* root, const QImage& picture, double pixelRatio,
                                  const QHash<const QQuickItem*, QString>& alternatives = {});

} // namespace AccessibilityCheck
} // namespace Tavlo::App
