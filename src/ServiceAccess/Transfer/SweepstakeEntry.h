#pragma once
// SweepstakeEntry: a sweepstake form's entry as the app sends it in the Data of an
// AppClientDataPostRequest: <Sweepstake> with FirstName, LastName, Street, ZIP, City, Email and,
// when the form asks a question, Answer, in that order. The app writes it, the service reads it.
#include "Util/Xml.h"

#include <QString>
#include <optional>

namespace Tavlo::ServiceAccess {

struct SweepstakeEntry
{
    static constexpr char Element[] = "Sweepstake";
    static constexpr char EmailElement[] = "Email";
    static constexpr char AnswerElement[] = "Answer";

    QString firstName, lastName, street, zip, city, email;
    std::optional<QString> answer;

    // The fields every entry holds, in the order they are sent.
    struct Field
    {
        const char* element;
        QString SweepstakeEntry::*value;
    };
    static constexpr Field Fields[] = {
        {"FirstName", &SweepstakeEntry::firstName}, {"LastName", &SweepstakeEntry::lastName},
        {"Street", &SweepstakeEntry::street},       {"ZIP", &SweepstakeEntry::zip},
        {"City", &SweepstakeEntry::city},           {EmailElement, &SweepstakeEntry::email}};

    Util::XmlElement ToXML() const
    {
        Util::XmlElement entry = Util::XmlElement::Create(Element);
        for (const Field& f : Fields)
            entry.AppendChild(f.element).SetText(this->*f.value);
        if (answer) entry.AppendChild(AnswerElement).SetText(*answer);
        return entry;
    }
};

} // namespace Tavlo::ServiceAccess
