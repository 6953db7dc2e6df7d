#pragma once
// The classes skins bind to that live below the viewer's QML module: made known to it (not
// creatable) so that skins can declare typed hosts and their bindings are compiled ahead of time.
// The class heads of the controls name their base classes fully qualified: the type registrar
// matches a base class by its name as written, and a base it cannot match leaves every property of
// the class's ancestors (width, visible, skinState, ...) unknown to the compiler.
#include "BL/AppSettingManager.h"
#include "BL/AppStringTableManager.h"
#include "Core/SkinnableComponent.h"

#include <QtQml/qqmlregistration.h>

namespace Tavlo::Viewer {

struct SkinnableComponentForeign
{
    Q_GADGET
    QML_FOREIGN(Tavlo::Core::SkinnableComponent)
    QML_ANONYMOUS
};

struct SettingManagerForeign
{
    Q_GADGET
    QML_FOREIGN(Tavlo::BL::SettingManager)
    QML_ANONYMOUS
};

// The client's settings, as skins see them in `appSettings`.
struct AppSettingManagerForeign
{
    Q_GADGET
    QML_FOREIGN(Tavlo::BL::AppSettingManager)
    QML_NAMED_ELEMENT(AppSettings)
    QML_UNCREATABLE("the settings come from the service")
};

struct StringTableManagerForeign
{
    Q_GADGET
    QML_FOREIGN(Tavlo::BL::StringTableManager)
    QML_ANONYMOUS
};

// The string table, as skins see it in `appStrings`: every text a skin draws itself is
// `appStrings.GetString(key)`.
struct AppStringTableManagerForeign
{
    Q_GADGET
    QML_FOREIGN(Tavlo::BL::AppStringTableManager)
    QML_NAMED_ELEMENT(AppStrings)
    QML_UNCREATABLE("the texts come from the service")
};

} // namespace Tavlo::Viewer
