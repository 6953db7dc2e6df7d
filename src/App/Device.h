#pragma once
// Device: gathers the request parameters a content selection names, one element per key, and
// announces the list. No key is known yet, so every gathering finishes at once with an empty list.
#include "Util/Xml.h"

#include <QList>
#include <QObject>
#include <QStringList>

namespace Tavlo::App {

class Device : public QObject
{
    Q_OBJECT

public:
    static inline const QString TYPE = QStringLiteral("contentRequestParamsCreatedEvent");

    explicit Device(QObject* parent = nullptr);
    // Gathers one parameter per key; contentRequestParamsCreated follows when all are done.
    void CreateContentRequestParameters(const QStringList& keys);

signals:
    void contentRequestParamsCreated(const QList<Tavlo::Util::XmlElement>& contentRequestParams);

private:
    void Next();

    QStringList _ParamKeys;
    int _CurrentIndex = 0;
    QList<Util::XmlElement> _ParametersList;
};

} // namespace Tavlo::App
