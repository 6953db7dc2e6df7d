#pragma once
// ServiceServer: the HTTP side. /Service.asmx (WSDL and the SOAP operation) and /Image.ashx on one
// listener; everything runs on the event thread, one request after the other.
#include "BatchProcessor.h"
#include "ClientFiles.h"
#include "ImageService.h"
#include "MapFiles.h"
#include "PageService.h"
#include "Webcam.h"

#include <QHostAddress>
#include <QHttpServer>
#include <QObject>

namespace Tavlo::Service {

class ServiceServer : public QObject
{
    Q_OBJECT
public:
    // benchRoutes adds /bench/static: the bytes of the last SOAP answer, for comparing throughput.
    ServiceServer(Store& store, bool benchRoutes, QObject* parent = nullptr);

    // Returns the port, or 0 when the address cannot be bound.
    quint16 Listen(const QHostAddress& address, quint16 port);
    // Stops accepting connections; requests already read are answered.
    void StopListening();
    // Weather and news for contents that name them; feeds on this service are read in place.
    void SetFeeds(FeedFiller* feeds);
    // Bytes of answers not yet handed to the network.
    qint64 PendingOutput() const;

    // The Host header when it is a plain host[:port], else the listening address.
    QString CheckedHost(const QByteArray& hostHeader) const;

private:
    QHttpServerResponse HandleSoap(const QHttpServerRequest& request);

    Store& _Store;
    BatchProcessor _Batches;
    ImageService _Images;
    PageService _Pages;
    Webcam _Webcam;
    MapFiles _Maps;
    ClientFiles _Files;
    FeedFiller* _Feeds = nullptr;
    QHttpServer _Http;
    QString _OwnHost;
    bool _BenchRoutes = false;
    QByteArray _LastAnswer;
    struct Memo
    {
        AnswerBasis basis;
        QByteArray answer;
    };
    QHash<QByteArray, Memo> _Memo;                    // host, SOAPAction and body -> answer
    mutable QHash<QByteArray, QString> _CheckedHosts; // Host header -> host to use
};

} // namespace Tavlo::Service
