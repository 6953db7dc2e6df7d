#pragma once
// A loopback content service for the application's tests: serves a WSDL of the usual .asmx form,
// records every batch it receives and answers each with the next queued answer batch (or an HTTP
// error when none is queued or the test asks for a failure).
#include <QByteArray>
#include <QList>
#include <QObject>
#include <QStringList>
#include <QTcpServer>

class SoapFixture : public QObject
{
    Q_OBJECT
public:
    explicit SoapFixture(QObject* parent = nullptr);
    bool Listen();
    QString WsdlUrl() const;

    // Answers, in order; an empty string answers HTTP 500 (a service fault).
    QStringList answers;
    // The batches received, as the app wrote them.
    QStringList batches;

signals:
    void batchReceived();

private:
    void onConnection();
    void handle(QTcpSocket* socket, const QByteArray& head, const QByteArray& body);
    QByteArray Wsdl() const;

    QTcpServer _Server;
};
