#pragma once
// PopUpManager: the one pop-up layer above the application item. Newest pop-up on top; a modal
// pop-up gets a scrim beneath it that eats all pointer, wheel and hover input, so nothing below it
// can be used. Removed pop-ups are released (deleteLater) unless the caller keeps them.
#include <QList>
#include <QObject>
#include <QPointer>
#include <QQuickItem>
#include <functional>

namespace Tavlo::Core {

class InputSink;

class PopUpManager : public QObject
{
    Q_OBJECT

public:
    enum class Ownership { Layer, Caller };
    // How long a closing box stays drawn while its skin fades it out.
    static constexpr int CloseFadeMs = 180;

    static PopUpManager& Instance();

    // The application item the layer covers; pop-ups are laid out in its coordinates.
    void SetRoot(QQuickItem* applicationItem);
    QQuickItem* Root() const { return _Root; }
    QQuickItem* Layer() const { return _Layer; }

    // Without an application item yet, the pop-up waits and opens when SetRoot is called.
    void AddPopUp(QQuickItem* popUp, bool modal, Ownership ownership = Ownership::Layer);
    // Centres the pop-up over the application item now and whenever either of them changes size.
    void CenterPopUp(QQuickItem* popUp);
    // With lingerMs the pop-up leaves the layer's list (and input goes beneath again) at once, but
    // stays drawn that long, so its skin can fade it out.
    void RemovePopUp(QQuickItem* popUp, int lingerMs = 0);
    bool IsOpen(QQuickItem* popUp) const;
    int Count() const;
    // Whether a modal pop-up is open (the back key does nothing then).
    bool HasModal() const;
    // Closed pop-ups still drawn while they fade out.
    int LingeringCount() const;
    // Takes every fading pop-up off at once (a picture of the screen beneath is wanted).
    void EndFades();
    // The input-eating dimmer beneath an open modal pop-up, or nullptr.
    InputSink* Scrim(const QQuickItem* popUp) const;
    // The pop-up on top, or nullptr.
    QQuickItem* Top() const;
    // Removes every pop-up (tests, shutdown).
    void Clear();

signals:
    void popUpAdded(QQuickItem* popUp);
    void popUpRemoved(QQuickItem* popUp);

private:
    PopUpManager() = default;
    struct Entry
    {
        const QQuickItem* key = nullptr; // identity, also while the pop-up is being destroyed
        QPointer<QQuickItem> popUp;
        QPointer<QQuickItem> scrim;
        bool centered = false;
        Ownership ownership = Ownership::Layer;
    };
    qsizetype indexOf(const QQuickItem* popUp) const;
    void ensureLayer();
    void restack();
    void center(Entry& entry);
    void recenterAll();
    void forget(QQuickItem* popUp);

    QPointer<QQuickItem> _Root;
    QPointer<QQuickItem> _Layer;
    QList<Entry> _Entries;
    struct Waiting
    {
        QPointer<QQuickItem> popUp;
        bool modal = false;
        Ownership ownership = Ownership::Layer;
        bool centered = false;
    };
    QList<Waiting> _Waiting;
    struct Lingering
    {
        QPointer<QQuickItem> item;
        std::function<void()> leave;
    };
    QList<Lingering> _Lingering;
    void EndFade(QQuickItem* item);
};

} // namespace Tavlo::Core
