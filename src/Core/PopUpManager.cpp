/*
 * Keeps open pop-ups in a list whose order is their stacking order, and mirrors that list in one
 * layer item laid over the root. AddPopUp appends an entry, or queues the request while there is
 * no root; SetRoot builds the layer and replays the queue. Entries leave through RemovePopUp, or
 * through forget when the pop-up is destroyed elsewhere, and both renumber the rest. A pop-up
 * removed with a delay moves to a separate list of fading items until its timer, or EndFades, runs
 * its stored leave step.
 */
#include "PopUpManager.h"

#include "InputSink.h"

#include <QTimer>
#include <memory>

namespace Tavlo::Core {

namespace {
void fill(QQuickItem* item, QQuickItem* over)
{
    item->setPosition({0, 0});
    item->setSize(over->size());
}
} // namespace

PopUpManager& PopUpManager::Instance()
{
    static PopUpManager* manager = new PopUpManager; // lives for the whole run
    return *manager;
}

void PopUpManager::SetRoot(QQuickItem* applicationItem)
{
    if (_Root == applicationItem) return;
    Clear();
    if (_Layer) _Layer->deleteLater();
    _Layer = nullptr;
    _Root = applicationItem;
    ensureLayer();
    if (!_Layer) return;
    // Emptied before the replay, because AddPopUp emits popUpAdded and its receivers may call back
    // into this object.
    const QList<Waiting> waiting = std::exchange(_Waiting, {});
    for (const Waiting& w : waiting) {
        if (!w.popUp) continue;
        AddPopUp(w.popUp, w.modal, w.ownership);
        if (w.centered) CenterPopUp(w.popUp);
    }
}

void PopUpManager::ensureLayer()
{
    if (_Layer || !_Root) return;
    _Layer = new QQuickItem(_Root);
    _Layer->setObjectName(QStringLiteral("popUpLayer"));
    _Layer->setZ(1e6);
    fill(_Layer, _Root);
    auto relayout = [this] {
        if (!_Layer || !_Root) return;
        fill(_Layer, _Root);
        recenterAll();
    };
    // The layer is the context object, so these connections end with it when the root is replaced.
    connect(_Root, &QQuickItem::widthChanged, _Layer, relayout);
    connect(_Root, &QQuickItem::heightChanged, _Layer, relayout);
}

// Compares the stored key, since an entry's QPointer is already null by the time destroyed is
// emitted.
qsizetype PopUpManager::indexOf(const QQuickItem* popUp) const
{
    for (qsizetype i = 0; i < _Entries.size(); ++i)
        if (_Entries[i].key == popUp) return i;
    return -1;
}

void PopUpManager::AddPopUp(QQuickItem* popUp, bool modal, Ownership ownership)
{
    if (!popUp || indexOf(popUp) >= 0) return;
    ensureLayer();
    if (!_Layer) {
        // A repeated request keeps the modal flag and ownership of the first one.
        for (const Waiting& w : std::as_const(_Waiting))
            if (w.popUp == popUp) return;
        _Waiting.append({popUp, modal, ownership, false});
        return;
    }
    Entry entry;
    entry.key = popUp;
    entry.popUp = popUp;
    entry.ownership = ownership;
    if (modal) {
        // Input-eating dimmer beneath a modal pop-up.
        entry.scrim = new InputSink(_Layer, QColor(0, 0, 0, 90));
        entry.scrim->setObjectName(QStringLiteral("popUpScrim"));
    }
    popUp->setParentItem(_Layer);
    // setParentItem only decides where it is drawn; the QObject parent set here makes the layer
    // delete it too.
    if (ownership == Ownership::Layer) popUp->setParent(_Layer);
    // A pop-up deleted by someone else takes its scrim with it.
    connect(popUp, &QObject::destroyed, this, [this, popUp] { forget(popUp); });
    _Entries.append(entry);
    restack();
    popUp->forceActiveFocus();
    emit popUpAdded(popUp);
}

void PopUpManager::restack()
{
    // Modal A followed by plain B gives A's scrim 0, A 1 and B 2. Starting at 0 keeps fading
    // items, at -1, beneath them all.
    qreal z = 0;
    for (const Entry& e : std::as_const(_Entries)) {
        if (e.scrim) e.scrim->setZ(z++);
        if (e.popUp) e.popUp->setZ(z++);
    }
}

void PopUpManager::center(Entry& entry)
{
    if (!entry.popUp || !_Layer) return;
    QQuickItem* p = entry.popUp;
    // A 300x200 pop-up in an 800x600 layer lands at (250, 200); one wider than the layer gets a
    // negative x.
    p->setPosition({(_Layer->width() - p->width()) / 2, (_Layer->height() - p->height()) / 2});
}

void PopUpManager::recenterAll()
{
    for (Entry& e : _Entries)
        if (e.centered) center(e);
}

void PopUpManager::CenterPopUp(QQuickItem* popUp)
{
    for (Waiting& w : _Waiting)
        if (w.popUp == popUp) w.centered = true;
    const qsizetype i = indexOf(popUp);
    if (i < 0) return;
    Entry& entry = _Entries[i];
    if (!entry.centered) {
        entry.centered = true;
        // Looks the entry up again on each change, because a reference into _Entries would not
        // survive additions and removals.
        auto again = [this, popUp] {
            const qsizetype at = indexOf(popUp);
            if (at >= 0) center(_Entries[at]);
        };
        connect(popUp, &QQuickItem::widthChanged, this, again);
        connect(popUp, &QQuickItem::heightChanged, this, again);
    }
    center(entry);
}

void PopUpManager::RemovePopUp(QQuickItem* popUp, int lingerMs)
{
    // Runs backwards so that removeAt does not shift entries still to be visited.
    for (qsizetype w = _Waiting.size() - 1; w >= 0; --w)
        if (_Waiting[w].popUp == popUp || !_Waiting[w].popUp) _Waiting.removeAt(w);
    const qsizetype i = indexOf(popUp);
    if (i < 0) return;
    Entry entry = _Entries.takeAt(i);
    // Drops the size and destroyed handlers, so a later deletion does not reach forget and a new
    // AddPopUp connects afresh.
    disconnect(popUp, nullptr, this, nullptr);
    if (entry.scrim) entry.scrim->deleteLater();
    if (QQuickItem* item = entry.popUp) {
        const Ownership ownership = entry.ownership;
        auto leave = [item = QPointer<QQuickItem>(item), ownership] {
            if (!item) return;
            item->setParentItem(nullptr);
            if (ownership == Ownership::Layer) item->deleteLater();
        };
        if (lingerMs > 0 && _Layer && item->parentItem() == _Layer) {
            item->setZ(-1); // beneath whatever opens meanwhile
            _Lingering.append({item, leave});
            // With the item as context, the timer's call is dropped if the item is destroyed
            // first.
            QTimer::singleShot(lingerMs, item, [this, item] { EndFade(item); });
        } else
            leave();
    }
    restack();
    emit popUpRemoved(popUp);
}

void PopUpManager::forget(QQuickItem* popUp)
{
    const qsizetype i = indexOf(popUp);
    if (i < 0) return;
    Entry entry = _Entries.takeAt(i);
    // The scrim is the layer's child, not the pop-up's, so it has to be released here.
    if (entry.scrim) entry.scrim->deleteLater();
    restack();
    // The pop-up is already inside its QObject destructor, so receivers may compare this pointer
    // but not use it as an item.
    emit popUpRemoved(popUp);
}

bool PopUpManager::IsOpen(QQuickItem* popUp) const
{
    if (!popUp) return false;
    // A waiting pop-up counts as open here, although Count leaves it out.
    for (const Waiting& w : _Waiting)
        if (w.popUp == popUp) return true;
    return indexOf(popUp) >= 0;
}

int PopUpManager::Count() const
{
    return int(_Entries.size());
}

void PopUpManager::EndFade(QQuickItem* item)
{
    for (qsizetype i = 0; i < _Lingering.size(); ++i)
        if (_Lingering[i].item == item) {
            // Taken off the list before it runs, so each leave step runs once even if EndFades
            // came before the timer.
            const auto leave = _Lingering.takeAt(i).leave;
            leave();
            return;
        }
}

void PopUpManager::EndFades()
{
    for (auto& lingering : std::exchange(_Lingering, {}))
        lingering.leave();
}

int PopUpManager::LingeringCount() const
{
    int count = 0;
    for (const Lingering& l : _Lingering)
        count += l.item ? 1 : 0;
    return count;
}

bool PopUpManager::HasModal() const
{
    // An entry stores no modal flag; having a scrim is what marks it as modal.
    for (const Entry& e : _Entries)
        if (e.scrim && e.popUp) return true;
    for (const Waiting& w : _Waiting)
        if (w.modal && w.popUp) return true;
    return false;
}

InputSink* PopUpManager::Scrim(const QQuickItem* popUp) const
{
    const qsizetype i = indexOf(popUp);
    return i < 0 ? nullptr : static_cast<InputSink*>(_Entries[i].scrim.data());
}

QQuickItem* PopUpManager::Top() const
{
    return _Entries.isEmpty() ? nullptr : _Entries.last().popUp.data();
}

void PopUpManager::Clear()
{
    // Each pass takes one entry out, newest first and without a fade.
    while (!_Entries.isEmpty())
        RemovePopUp(const_cast<QQuickItem*>(_Entries.last().key));
}

} // namespace Tavlo::Core
