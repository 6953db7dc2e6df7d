#include "ViewerApp.h"

#include "Controls/WebControl.h"
#include "Core/SkinnableComponent.h"
#include "Viewer/Component/ContentView.h"
#include "Viewer/ViewContainer.h"

#include <QFile>
#include <QFont>
#include <QFontDatabase>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QPointer>
#include <QResource>
#include <mutex>
#include <utility>
#include <vector>

namespace Tavlo::App {

namespace {
QByteArray ReadAll(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}
} // namespace

ViewerApp::ViewerApp(QQuickItem* parent) : ViewerAppBase(parent)
{
}

void ViewerApp::RegisterApplicationControls(Viewer::ViewContainer& viewer)
{
    viewer.RegisterControl(Viewer::ContentViewBuilder::ShortClassName(
                               QString::fromLatin1(WebControl::staticMetaObject.className())),
                           [] { return new WebControl(); });
}

ViewerApp::~ViewerApp()
{
    // A run that ends early (a journey file that is no journey) ends while the fonts are still
    // being read and measured on their thread, which then meets a font database being torn down.
    if (EmbeddedFonts().valid()) EmbeddedFonts().wait();
}

void ViewerApp::OnStartupBatchSent()
{
    // The font database starts slowly (fontconfig reads its configuration and caches); it is
    // thread-safe, so the fonts are registered beside the main thread while it makes the engine,
    // the window and the splash. The first skin waits for them, so no text is ever laid out with
    // a stand-in font.
    StartEmbeddedFonts();
    Core::SkinnableComponent::RunBeforeNextSkin([] { RegisterEmbeddedFonts(); });
}

namespace {
// Who waits for the embedded fonts to be in the font database, and whether they are.
struct FontsAddedWait
{
    std::mutex lock;
    bool added = false;
    std::vector<std::pair<QPointer<QObject>, std::function<void()>>> waiting;
};

FontsAddedWait& FontsAdded()
{
    static FontsAddedWait wait;
    return wait;
}
} // namespace

void ViewerApp::WhenFontsAdded(QObject* context, std::function<void()> then)
{
    auto& wait = FontsAdded();
    {
        const std::lock_guard guard(wait.lock);
        if (!wait.added && EmbeddedFonts().valid()) {
            wait.waiting.emplace_back(context, std::move(then));
            return;
        }
    }
    then();
}

std::future<QString>& ViewerApp::EmbeddedFonts()
{
    static std::future<QString> fonts;
    return fonts;
}

void ViewerApp::StartEmbeddedFonts()
{
    if (EmbeddedFonts().valid()) return;
    EmbeddedFonts() = std::async(std::launch::async, [] {
        bool ok = true;
        QString family;
        for (const char* path : {":/tavlo/app/fonts/Arial-Regular.ttf", ":/tavlo/app/fonts/Arial-Bold.ttf"}) {
            // The resource is stored uncompressed: its bytes are used where they lie, without a copy.
            const QResource resource(QString::fromLatin1(path));
            const QByteArray data =
                resource.isValid() && resource.compressionAlgorithm() == QResource::NoCompression
                    ? QByteArray::fromRawData(reinterpret_cast<const char*>(resource.data()),
                                              qsizetype(resource.size()))
                    : ReadAll(QString::fromLatin1(path));
            const int id = data.isEmpty() ? -1 : QFontDatabase::addApplicationFontFromData(data);
            const QStringList families = id >= 0 ? QFontDatabase::applicationFontFamilies(id) : QStringList();
            ok = ok && !families.isEmpty();
            if (!families.isEmpty()) family = families.first();
        }
        {
            // Posted after the font database's own notices of the change, so those are handled first.
            auto& wait = FontsAdded();
            const std::lock_guard guard(wait.lock);
            wait.added = true;
            for (auto& [context, then] : std::exchange(wait.waiting, {}))
                if (context) QMetaObject::invokeMethod(context, std::move(then), Qt::QueuedConnection);
        }
        // Adding fonts empties the database's family list and its fallback lists; both are shared
        // by all threads, so they are filled again here rather than by the first screen's texts.
        QFontDatabase::families();
        for (const bool bold : {false, true}) {
            QFont font(FontFamily);
            font.setBold(bold);
            QFontMetricsF(font).height();
        }
        return ok ? family : QString();
    });
}

bool ViewerApp::RegisterEmbeddedFonts()
{
    static int registered = -1;
    if (registered >= 0) return registered == 1;
    StartEmbeddedFonts();
    const QString family = EmbeddedFonts().get();
    // The embedded files carry their own family name; content asks for "Arial". The substitution
    // table is not thread-safe, so it is filled here, on the main thread.
    if (!family.isEmpty() && family != FontFamily) QFont::insertSubstitution(FontFamily, family);
    registered = family.isEmpty() ? 0 : 1;
    if (registered == 1) {
        // Text that names no family is drawn in the app's font as well, and the system's default
        // family is never loaded.
        QFont font = QGuiApplication::font();
        font.setFamily(FontFamily);
        // Drawn as phones draw text: without hinting. Widths are the design widths either way;
        // without it, the glyphs are no longer fitted to the pixel grid one by one (through
        // FreeType's auto-hinter), three times per glyph, while the first screen is made and drawn.
        font.setHintingPreference(QFont::PreferNoHinting);
        QGuiApplication::setFont(font);
    }
    return registered == 1;
}

} // namespace Tavlo::App
