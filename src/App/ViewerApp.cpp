#include "ViewerApp.h"

#include <QFile>
#include <QFont>
#include <QFontDatabase>
#include <QResource>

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

void ViewerApp::OnStartupBatchSent()
{
    RegisterEmbeddedFonts();
}

bool ViewerApp::RegisterEmbeddedFonts()
{
    static int registered = -1;
    if (registered >= 0) return registered == 1;
    bool ok = true;
    QString family;
    for (const char* path : {":/tavlo/app/fonts/Arial-Regular.ttf", ":/tavlo/app/fonts/Arial-Bold.ttf"}) {
        // The resource is stored uncompressed: its bytes are used where they lie, without a copy.
        const QResource resource(QString::fromLatin1(path));
        const QByteArray data = resource.isValid() && resource.compressionAlgorithm() == QResource::NoCompression
                                    ? QByteArray::fromRawData(reinterpret_cast<const char*>(resource.data()),
                                                              qsizetype(resource.size()))
                                    : ReadAll(QString::fromLatin1(path));
        const int id = data.isEmpty() ? -1 : QFontDatabase::addApplicationFontFromData(data);
        const QStringList families = id >= 0 ? QFontDatabase::applicationFontFamilies(id) : QStringList();
        ok = ok && !families.isEmpty();
        if (!families.isEmpty()) family = families.first();
    }
    // The embedded files carry their own family name; content asks for "Arial".
    if (!family.isEmpty() && family != FontFamily) QFont::insertSubstitution(FontFamily, family);
    registered = ok ? 1 : 0;
    return ok;
}

} // namespace Tavlo::App
