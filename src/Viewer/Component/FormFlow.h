#pragma once
// FormFlow: how the inputs of a form work together, as a phone's own forms do. The keyboard's
// Next (and Tab, Shift+Tab back) goes from field to field in reading order, skipping hidden ones;
// Return or Done on the last field sends the form. A field that shows an error is checked again at
// every edit, so the mark goes as soon as the value is right. The field with the focus is kept in
// view when the on-screen keyboard opens or the window shrinks, by scrolling the nearest list.
#include <QList>
#include <QObject>
#include <QPointer>
#include <functional>

class QQuickItem;

namespace Tavlo::Viewer {

class MobileTextInput;

class FormFlow : public QObject
{
    Q_OBJECT

public:
    // The error a field shows for its value; empty when the value is fine.
    using Check = std::function<QString(MobileTextInput*)>;

    FormFlow(QQuickItem* form, std::function<void()> send, Check check = {});

    // Adds the next field in reading order (call in that order).
    void Add(MobileTextInput* input);
    // Focuses the first field that shows an error and scrolls it into view; false when none does.
    bool FocusFirstError();
    // Scrolls the nearest list above `item` so that the item is inside the part of the window that
    // the on-screen keyboard leaves free.
    static void KeepInView(QQuickItem* item);

private:
    QList<MobileTextInput*> Visible() const;
    void Move(MobileTextInput* from, bool forward);
    void KeepFocusedInView();

    QQuickItem* _Form;
    std::function<void()> _Send;
    Check _Check;
    QList<QPointer<MobileTextInput>> _Inputs;
};

} // namespace Tavlo::Viewer
