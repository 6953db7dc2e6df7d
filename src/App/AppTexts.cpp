#include "AppTexts.h"

#include "BL/AppStringTableManager.h"

namespace Tavlo::App {

QString AppTexts::Get(const QString& key)
{
    return BL::AppStringTableManager::Instance().GetString(key);
}

QString AppTexts::Direct(const QString& key)
{
    return BL::AppStringTableManager::Instance().Strings().Value(key).value_or(QString());
}

QString AppTexts::DirectOr(const QString& key, const QString& fallback)
{
    return BL::AppStringTableManager::Instance().ReadStringOr(key, fallback);
}

} // namespace Tavlo::App
