#pragma once
// A named local key-value store on the device.
#include <QString>
#include <QVariant>
#include <memory>

namespace Tavlo::Core::Platform {

class ILocalStoreFile
{
public:
    virtual ~ILocalStoreFile() = default;
    virtual QVariant Read(const QString& key) const = 0;
    virtual bool Contains(const QString& key) const = 0;
    virtual void Write(const QString& key, const QVariant& value) = 0;
    // Writes the store to the device now; false when that failed.
    virtual bool Flush() = 0;
};

class ILocalStore
{
public:
    virtual ~ILocalStore() = default;
    virtual std::unique_ptr<ILocalStoreFile> Open(const QString& name) = 0;
};

} // namespace Tavlo::Core::Platform
