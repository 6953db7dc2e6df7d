// The debug channel stores messages until a handler is set and forwards them afterwards.
#include "Util/Debug.h"

#include <QTest>

using namespace Tavlo::Util;

// Runs the debug channel through its two states, storing and forwarding, and compares what a
// recording handler was given with the texts sent. The channel is reached through static calls and
// keeps its state between them, so QtTest's init() and cleanup() reset it around each test slot.
// Handlers append to _Received, whose entries count deliveries, not messages.
class DebugTest : public QObject
{
    Q_OBJECT
    QStringList _Received;
    Debug::Handler Recorder()
    {
        // The lambda holds a bare this, so it may only be called while the test object lives.
        return [this](const QString& text) { _Received << text; };
    }

private slots:
    void init()
    {
        Debug::ResetForTests();
        _Received.clear();
    }
    void cleanup() { Debug::ResetForTests(); }

    void storedMessagesArriveAsOneThenDirectly()
    {
        Debug::DebugMessage("one");
        Debug::DebugMessage("two");
        Debug::DebugMessage("three");
        QVERIFY(_Received.isEmpty());
        Debug::SetDebugHandler(Recorder());
        // Three stored messages come as a single call, joined by line feeds, so the list has one
        // entry and not three.
        QCOMPARE(_Received, QStringList{"one\ntwo\nthree"});
        Debug::DebugMessage("four");
        QCOMPARE(_Received, (QStringList{"one\ntwo\nthree", "four"}));
        // The store was emptied: a new handler gets nothing old.
        Debug::SetDebugHandler(Recorder());
        QCOMPARE(_Received.size(), 2);
    }

    void emptyStoreOnlySetsHandler()
    {
        Debug::SetDebugHandler(Recorder());
        QVERIFY(_Received.isEmpty());
        Debug::DebugMessage("a");
        QCOMPARE(_Received, QStringList{"a"});
    }

    void removedHandlerStoresAgain()
    {
        Debug::SetDebugHandler(Recorder());
        Debug::DebugMessage("a");
        Debug::RemoveDebugHandler();
        Debug::DebugMessage("b");
        Debug::DebugMessage("c");
        QCOMPARE(_Received, QStringList{"a"});
        Debug::SetDebugHandler(Recorder());
        // "a" went out before the removal and isn't repeated; only "b" and "c", stored without a
        // handler, are joined and delivered.
        QCOMPARE(_Received, (QStringList{"a", "b\nc"}));
    }

    // A handler may remove itself or report while it runs (a message box that logs, say).
    void handlerChangingTheChannelWhileItRuns()
    {
        int calls = 0;
        Debug::DebugMessage("stored");
        Debug::SetDebugHandler([&](const QString& text) {
            ++calls;
            _Received << text;
            Debug::RemoveDebugHandler();
            Debug::DebugMessage("from handler " + text);
        });
        // The count is read straight after SetDebugHandler, so the stored text must be delivered
        // inside that call. It stays 1 because the handler removes itself before reporting: its
        // own message is stored rather than sent back into it.
        QCOMPARE(calls, 1);
        QCOMPARE(_Received, QStringList{"stored"});
        Debug::SetDebugHandler(Recorder());
        QCOMPARE(_Received, (QStringList{"stored", "from handler stored"}));
    }
};

QTEST_APPLESS_MAIN(DebugTest)
#include "tst_debug.moc"
