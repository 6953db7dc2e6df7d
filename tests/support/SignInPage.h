#pragma once
// Driving a posting screen's sign-in page in the real web engine, as a guest would: wait for a page,
// press its button, read what it shows. Header-only: only the tests that show pages include it.
#include "Core/Platform/QtNativeWebView.h"
#include "Viewer/Controls/Share/SocialPostingControl.h"

#include <QPointer>
#include <QQuickItem>
#include <QTest>

namespace SignInPage {

// The page in the control's native view, once it has loaded an address whose path is `path`.
inline QQuickItem* At(Tavlo::Viewer::SocialPostingControl* control, const QString& path,
                      int timeoutMs = 30000)
{
    QQuickItem* page = nullptr;
    const bool loaded = QTest::qWaitFor(
        [&] {
            auto* view = qobject_cast<Tavlo::Core::Platform::QtNativeWebView*>(control->SignInView());
            page = view ? view->Item() : nullptr;
            return page && !page->property("loading").toBool() &&
                   page->property("url").toUrl().path() == path;
        },
        timeoutMs);
    return loaded ? page : nullptr;
}

// Runs the script in the page until done() holds: a script sent the moment a page reports itself
// loaded may be dropped by the engine. The page goes with the view once the sign-in has taken
// what it needs from it.
template <typename Done> bool RunUntil(QQuickItem* page, const QString& script, Done done)
{
    const QPointer<QQuickItem> alive = page;
    for (int attempt = 0; attempt < 20 && alive; ++attempt) {
        QMetaObject::invokeMethod(alive, "runJavaScript", Q_ARG(QString, script));
        if (QTest::qWaitFor(done, 1000)) return true;
    }
    return QTest::qWaitFor(done, 10000);
}

inline const QString PressSignIn =
    QStringLiteral("var b = document.getElementById('signin'); if (b) b.click()");

// Presses the page's sign-in button; the page it leads to, once loaded at `nextPath`.
inline QQuickItem* SignIn(Tavlo::Viewer::SocialPostingControl* control, QQuickItem* page,
                          const QString& nextPath)
{
    const bool moved = RunUntil(page, PressSignIn, [control, nextPath] {
        auto* view = qobject_cast<Tavlo::Core::Platform::QtNativeWebView*>(control->SignInView());
        return view && view->Item() && view->Item()->property("url").toUrl().path() == nextPath;
    });
    return moved ? At(control, nextPath) : nullptr;
}

// The PIN the page shows (it writes it into its title to hand it over).
inline QString ReadPin(QQuickItem* page)
{
    const bool read =
        RunUntil(page, QStringLiteral("document.title = 'PIN:' + document.getElementById('pin').textContent"),
                 [page] { return page->property("title").toString().startsWith(u"PIN:"); });
    return read ? page->property("title").toString().mid(4) : QString();
}

} // namespace SignInPage
