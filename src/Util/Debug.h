#pragma once
// Debug: the channel for diagnostic messages. Messages wait in a store until a handler is set; the
// handler then gets the whole store at once, and every later message directly.
#include <QString>
#include <functional>

namespace Tavlo::Util {

class Debug
{
public:
    using Handler = std::function<void(const QString&)>;

    // Sets the handler; stored messages reach it at once as one text, oldest first, joined by "\n".
    // An empty function is the same as RemoveDebugHandler.
    static void SetDebugHandler(Handler handler);
    // Later messages are stored again.
    static void RemoveDebugHandler();
    static void DebugMessage(const QString& text);

    // Tests start from a channel without handler and store.
    static void ResetForTests();

private:
    static inline Handler _DebugHandler;
    static inline QString _StoredMessages; // null: nothing stored
};

} // namespace Tavlo::Util
