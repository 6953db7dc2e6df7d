/*
 * Keeps the tick and folds it into the skin state, so a ticked box in "up" reports
 * "upAndSelected".
 */
#include "QuizCheckBox.h"

namespace Tavlo::Viewer {

void QuizCheckBox::setSelected(bool on)
{
    if (_Selected == on) return;
    _Selected = on;
    emit selectedChanged();
    invalidateSkinState();
}

QString QuizCheckBox::getCurrentSkinState() const
{
    const QString base = MessageBoxButton::getCurrentSkinState();
    return _Selected ? base + QStringLiteral("AndSelected") : base;
}

} // namespace Tavlo::Viewer
