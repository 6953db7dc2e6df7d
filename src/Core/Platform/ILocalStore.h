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
    // The store is on the device but could not be read: what it holds is unknown, so it is not
    // written over (Flush fails).
    virtual bool ReadFailed() const = 0;
    virtual QVariant Read(const QString& key) const = 0;
    virtual bool Contains(const QString& key) const = 0;
    virtual void Write(const QString& key, const QVariant& value) = 0;
    // Writes the store to the device now, whole or not at all; false when that failed.
    virtual bool Flush() = 0;
};

class ILocalStore
{
public:
    virtual ~ILocalStore() = default;
    virtual std::unique_ptr<ILocalStoreFile> Open(const QString& name) = 0; // never null
};

} // namespace Tavlo::Core::Platform
