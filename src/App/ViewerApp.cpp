#include "ViewerApp.h"

#include <QFile>
#include <QFont>
#include <QFontDatabase>

namespace Tavlo::App {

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
        QFile file(QString::fromLatin1(path));
        const int id =
            file.open(QIODevice::ReadOnly) ? QFontDatabase::addApplicationFontFromData(file.readAll()) : -1;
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
