#pragma once
// SoapClient: a small SOAP 1.1 client for one document/literal operation with one text argument.
// It loads the WSDL, then calls the operation; every outcome arrives as one of three signals.
#include "SoapOperation.h"

#include <QNetworkAccessManager>
#include <QObject>
#include <optional>

class QNetworkReply;

namespace Tavlo::ServiceAccess {

class SoapClient : public QObject
{
    Q_OBJECT
public:
    explicit SoapClient(const QString& operation, QObject* parent = nullptr);

    void SetWsdl(const QString& url) { _Wsdl = url; }
    // Seconds each request (WSDL load or call) may take.
    void SetTimeout(double seconds) { _TimeoutSeconds = seconds; }
    void LoadWsdl();
    // Calls the operation with one text argument; needs a loaded WSDL.
    void Call(const QString& argument);
    const std::optional<SoapOperation>& Operation() const { return _Operation; }

    // The envelope of one call, the argument escaped as element text.
    static QByteArray BuildEnvelope(const SoapOperation& op, const QString& argument);
    // The call's result text from a SOAP answer body; nullopt and *error on a fault or a malformed answer.
    static std::optional<QString> ReadResult(const QByteArray& body, const SoapOperation& op, QString* error);

signals:
    void wsdlLoaded();
    void result(const QString& text);
    // A null text when the failure has no message.
    void fault(const QString& message);

private:
    QNetworkReply* Start(QNetworkReply* reply);
    // The failure text of a finished reply, or a null text when it succeeded.
    QString ReplyFailure(QNetworkReply* reply, const QByteArray& body) const;

    QNetworkAccessManager _Network;
    QString _OperationName;
    QString _Wsdl;
    double _TimeoutSeconds = 60;
    std::optional<SoapOperation> _Operation;
};

} // namespace Tavlo::ServiceAccess
