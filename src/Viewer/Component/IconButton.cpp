/*
 * The icon address is kept apart from the skin part, so address and part may arrive in either
 * order.
 */
#include "IconButton.h"

namespace Tavlo::Viewer {

void IconButton::SetIconSource(const QUrl& source)
{
    if (_IconSource == source) return;
    _IconSource = source;
    if (_Icon) _Icon->setProperty("source", _IconSource);
    emit iconSourceChanged();
}

void IconButton::partAdded(const QString& name, QQuickItem* part)
{
    MessageBoxButton::partAdded(name, part);
    if (name != QLatin1String("icon")) return;
    _Icon = part;
    // An empty address leaves the part's own source alone.
    if (!_IconSource.isEmpty()) _Icon->setProperty("source", _IconSource);
}

} // namespace Tavlo::Viewer
