#pragma once
// MapLocation: the address lookup for the map, over the REST geocoder form (a locations query
// answered with resource sets). The query goes into the address by QUrlQuery. Every answer comes
// back through the context object: once it is gone, a late answer does nothing.
#include <QObject>
#include <QRectF>
#include <QString>
#include <functional>
#include <optional>

namespace Tavlo::BL {

class MapLocation : public QObject
{
    Q_OBJECT

public:
    static inline const QString LABEL_ADDRESS_NOT_FOUND = QStringLiteral("Label_Map_AddressNotFound");
    static inline const QString LABEL_PROBLEM = QStringLiteral("Label_Map_BingProblem");

    struct Result
    {
        double latitude = 0, longitude = 0;
        QString name;
        std::optional<QRectF> bestView; // x = west, y = south, width and height in degrees
    };

    explicit MapLocation(QObject* parent = nullptr);

    // The display name of the place at a position (the first result's), when the geocoder knows one.
    // Nothing is reported when there is no geocoder, no answer or an empty one.
    void ShowLocation(double latitude, double longitude, std::function<void(const Result&)> onResult);
    // The first result for an address; onFault gets the string table's text for an empty answer or
    // a geocoder failure.
    void FindLocation(const QString& address, std::function<void(double, double)> onResult,
                      std::function<void(const QString&)> onFault);

    // "10.5,-20.25": the query text of a position.
    static QString PositionQuery(double latitude, double longitude);
    // The results of a geocoder answer; nullopt for an answer that is not one.
    static std::optional<QList<Result>> ParseAnswer(const QByteArray& json);

private:
    // onAnswer gets the results, or nullopt on a failure.
    bool Ask(const QString& query, std::function<void(const std::optional<QList<Result>>&)> onAnswer);
};

} // namespace Tavlo::BL
