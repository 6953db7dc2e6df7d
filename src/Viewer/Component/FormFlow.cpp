/*
 * Links a form's inputs through connections made as each one is added: Return, next and back
 * requests, edits and focus changes lead to a send, a focus move, a new check or a scroll. The
 * order of the Add calls is the reading order. Visible() filters that list afresh at each use, so
 * the first and last field depend on what is shown and enabled at that moment.
 */
#include "FormFlow.h"

#include "MobileTextInput.h"

#include <QGuiApplication>
#include <QInputMethod>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTimer>
#include <algorithm>

namespace Tavlo::Viewer {

namespace {
constexpr double kMargin = 12; // room kept above and below a field brought into view
} // namespace

// The flow is a child of the form, so it is deleted with the form and its connections end then.
FormFlow::FormFlow(QQuickItem* form, std::function<void()> send, Check check)
    : QObject(form), _Form(form), _Send(std::move(send)), _Check(std::move(check))
{
    // The keyboard opening and the window shrinking both take room from below.
    connect(QGuiApplication::inputMethod(), &QInputMethod::keyboardRectangleChanged, this,
            &FormFlow::KeepFocusedInView);
    auto watchWindow = [this](QQuickWindow* window) {
        if (window)
            connect(window, &QWindow::heightChanged, this, [this] {
                // After the layout has followed the new height.
                QTimer::singleShot(0, this, &FormFlow::KeepFocusedInView);
            });
    };
    // windowChanged reports later changes only, so a form that already sits in a window is hooked
    // up here.
    watchWindow(form->window());
    connect(form, &QQuickItem::windowChanged, this, watchWindow);
}

void FormFlow::Add(MobileTextInput* input)
{
    if (!input) return;
    _Inputs.append(input);
    connect(input, &MobileTextInput::accepted, this, [this, input] {
        // Read when Return is pressed: with fields A, B and C where C is hidden, Return on B sends
        // the form.
        const QList<MobileTextInput*> shown = Visible();
        if (!shown.isEmpty() && shown.last() == input) {
            if (_Send) _Send();
            return;
        }
        Move(input, true);
    });
    connect(input, &MobileTextInput::nextRequested, this,
            [this, input](bool forward) { Move(input, forward); });
    connect(input, &MobileTextInput::textChanged, this, [this, input] {
        // Only a field already marked is checked again, so a value still being typed for the first
        // time gets no error from here.
        if (_Check && !input->errorString().isEmpty()) input->setErrorString(_Check(input));
    });
    connect(input, &MobileTextInput::inputFocusChanged, this, [input] {
        if (input->inputFocus()) KeepInView(input);
    });
    // The keyboard's action key says what Return does on each field.
    auto keyType = [this] {
        const QList<MobileTextInput*> shown = Visible();
        for (MobileTextInput* each : shown)
            each->setEnterKeyType(each == shown.last() ? Qt::EnterKeySend : Qt::EnterKeyNext);
    };
    connect(input, &QQuickItem::visibleChanged, this, keyType);
    // Runs after every Add because the last field changes: adding B after A turns A's key from
    // Send to Next.
    keyType();
}

QList<MobileTextInput*> FormFlow::Visible() const
{
    QList<MobileTextInput*> shown;
    // A destroyed input leaves a null pointer in the list, which is skipped.
    for (const auto& input : _Inputs)
        if (input && input->isVisible() && input->isEnabled()) shown.append(input);
    return shown;
}

void FormFlow::Move(MobileTextInput* from, bool forward)
{
    const QList<MobileTextInput*> shown = Visible();
    const qsizetype at = shown.indexOf(from);
    const qsizetype to = at + (forward ? 1 : -1);
    // A field outside the visible list gives at = -1; without that test a forward move would reach
    // index 0 and jump to the first field.
    if (at < 0 || to < 0 || to >= shown.size()) return; // the first and the last field keep the focus
    shown.at(to)->focusInput();
}

bool FormFlow::FocusFirstError()
{
    for (MobileTextInput* input : Visible()) {
        if (input->errorString().isEmpty()) continue;
        input->focusInput();
        // Focusing a field that already has the focus may signal no change, so the scroll is
        // requested here as well.
        KeepInView(input);
        return true;
    }
    return false;
}

void FormFlow::KeepFocusedInView()
{
    for (MobileTextInput* input : Visible())
        if (input->inputFocus()) return KeepInView(input);
}

void FormFlow::KeepInView(QQuickItem* item)
{
    QQuickItem* list = item->parentItem();
    while (list && !list->inherits("QQuickFlickable"))
        list = list->parentItem();
    QQuickWindow* window = item->window();
    if (!list || !window) return;
    // The part of the list the window shows and the keyboard leaves free, in the list's terms.
    const QRectF shown = list->mapRectToScene(QRectF(0, 0, list->width(), list->height()));
    double bottom = std::min(shown.bottom(), double(window->height()));
    const QRectF keyboard = QGuiApplication::inputMethod()->keyboardRectangle();
    if (QGuiApplication::inputMethod()->isVisible() && keyboard.height() > 0)
        bottom = std::min(bottom, window->mapFromGlobal(keyboard.topLeft().toPoint()).y() * 1.0);
    const QRectF field = item->mapRectToScene(QRectF(0, 0, item->width(), item->height()));
    double shift = 0;
    // With the free area ending at 500 and a field from 520 to 560, shift is 560 + 12 - 500 = 72.
    if (field.bottom() + kMargin > bottom) shift = field.bottom() + kMargin - bottom;
    // The top edge wins when both cannot fit, so a field taller than the free area shows its
    // beginning.
    if (field.top() - shift - kMargin < shown.top()) shift = field.top() - kMargin - shown.top();
    if (shift == 0) return;
    // Content shorter than the list would give a negative limit, and std::clamp needs its lower
    // bound not above the upper one.
    const double maxY = std::max(0.0, list->property("contentHeight").toDouble() - list->height());
    // The shift is in scene units but contentY is in the list's own: a list 500 high drawn 250
    // high has scale 0.5, so a shift of 72 scrolls by 144.
    const double scale = std::max(1e-6, shown.height() / std::max(1.0, list->height()));
    const double y = std::clamp(list->property("contentY").toDouble() + shift / scale, 0.0, maxY);
    list->setProperty("contentY", y);
}

} // namespace Tavlo::Viewer
