/*
 * Maps element names to factories for record classes that can be built without arguments. Create()
 * checks and strips the qualified-name prefix and passes the rest to CreateByElementName(), which
 * searches one table and returns a fresh record, or nullptr when nothing matches. A new record
 * kind needs a line in that table before an answer holding it can be read into a record.
 */
#include "TransferDataRegistry.h"

#include "Transfer/AppClientDataPostRequest.h"
#include "Transfer/AppSettingsPostRequest.h"
#include "Transfer/AppSettingsRequest.h"
#include "Transfer/AppStringTableRequest.h"
#include "Transfer/ConfigureLanguageRequest.h"
#include "Transfer/ContentViewRequest.h"
#include "Transfer/ContentViewResponse.h"
#include "Transfer/DeviceCredentials.h"
#include "Transfer/ErrorResponse.h"
#include "Transfer/SelectedLanguageResponse.h"
#include "Transfer/SettingsResponse.h"
#include "Transfer/StringTableResponse.h"
#include "Transfer/SuccessResponse.h"

#include <cstring>

namespace Tavlo::ServiceAccess {

namespace {
// Each instantiation fits the plain function pointer in Entry; T must be default-constructible and
// derive from TransferData.
template <class T> TransferDataPtr make()
{
    return std::make_shared<T>();
}

struct Entry
{
    const char* name;
    TransferDataPtr (*create)();
};

// TransferData and Credentials are left out on purpose: they need a name to be made.
const Entry entries[] = {
    {"DeviceCredentials", make<DeviceCredentials>},
    {"ConfigureLanguageRequest", make<ConfigureLanguageRequest>},
    {"SelectedLanguageResponse", make<SelectedLanguageResponse>},
    {"AppSettingsRequest", make<AppSettingsRequest>},
    {"SettingsResponse", make<SettingsResponse>},
    {"AppSettingsPostRequest", make<AppSettingsPostRequest>},
    {"AppStringTableRequest", make<AppStringTableRequest>},
    {"StringTableResponse", make<StringTableResponse>},
    {"ContentViewRequest", make<ContentViewRequest>},
    {"ContentViewResponse", make<ContentViewResponse>},
    {"AppClientDataPostRequest", make<AppClientDataPostRequest>},
    {"SuccessResponse", make<SuccessResponse>},
    {"ErrorResponse", make<ErrorResponse>},
};
} // namespace

TransferDataPtr TransferDataRegistry::CreateByElementName(const char* name)
{
    // The match is exact and case-sensitive, and the empty name finds no entry.
    for (const Entry& e : entries)
        if (std::strcmp(e.name, name) == 0) return e.create();
    return nullptr;
}

TransferDataPtr TransferDataRegistry::Create(const QString& qualifiedName)
{
    if (!qualifiedName.startsWith(TransferData::QualifiedNamePrefix)) return nullptr;
    // The temporary byte array lives until the call returns, so the pointer stays valid during the
    // lookup.
    return CreateByElementName(
        qualifiedName.mid(TransferData::QualifiedNamePrefix.size()).toUtf8().constData());
}

} // namespace Tavlo::ServiceAccess
