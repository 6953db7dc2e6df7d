#pragma once
#include <QString>
#include <QUrl>

namespace Tavlo::ServiceAccess {

// What a document/literal wrapped SOAP 1.1 call of one operation needs, as read from a WSDL.
struct SoapOperation
{
    QUrl Endpoint;
    QString SoapAction;
    QString RequestNamespace; // namespace of the wrapper element
    QString RequestElement;   // the wrapper element of the input message
    QString ParameterElement; // the one text member of the wrapper
    bool ParameterQualified = true;
    QString ResponseElement; // the wrapper element of the output message
    QString ResultElement;   // its result member
};

} // namespace Tavlo::ServiceAccess
