#include "Debug.h"

#include <utility>

namespace Tavlo::Util {

void Debug::SetDebugHandler(Handler handler)
{
    _DebugHandler = std::move(handler);
    if (!_DebugHandler || _StoredMessages.isEmpty()) return;
    // Take the store first: the handler may send messages or swap handlers while it runs.
    const QString stored = std::exchange(_StoredMessages, QString());
    const Handler receiver = _DebugHandler;
    receiver(stored);
}

void Debug::RemoveDebugHandler()
{
    _DebugHandler = nullptr;
}

void Debug::DebugMessage(const QString& text)
{
    if (_DebugHandler) {
        // A copy, so a handler that removes or replaces itself is not destroyed while it runs.
        const Handler receiver = _DebugHandler;
        receiver(text);
        return;
    }
    if (_StoredMessages.isEmpty())
        _StoredMessages = text;
    else
        _StoredMessages += u'\n' + text;
}

void Debug::ResetForTests()
{
    _DebugHandler = nullptr;
    _StoredMessages = QString();
}

} // namespace Tavlo::Util
