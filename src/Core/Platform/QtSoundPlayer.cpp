/*
 * Creates a QtSound for each load, whose download starts at once.
 */
#include "QtServices.h"
#include "QtSound.h"

namespace Tavlo::Core::Platform {

ISound* QtSoundPlayer::Load(const QUrl& url, QObject* parent)
{
    return new QtSound(url, parent);
}

} // namespace Tavlo::Core::Platform
