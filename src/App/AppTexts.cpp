/*
 * Passes each lookup on to the one string table; the three methods differ in what a missing or
 * empty entry yields.
 */
#include "AppTexts.h"

#include "BL/AppStringTableManager.h"

namespace Tavlo::App {

QString AppTexts::Get(const QString& key)
{
    return BL::AppStringTableManager::Instance().GetString(key);
}

QString AppTexts::Direct(const QString& key)
{
    return BL::AppStringTableManager::Instance().ReadString(key);
}

QString AppTexts::NonEmpty(const QString& key)
{
    return BL::AppStringTableManager::Instance().ReadNonBlank(key);
}

} // namespace Tavlo::App
