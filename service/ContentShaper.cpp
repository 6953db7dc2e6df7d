/*
 * Adjusts one content tree in place for the device that asks. DevicePosition() reads an optional
 * position from the request's parameters, and Shape() takes it together with the coupons used.
 * Shape() walks the tree once, rewriting attributes and noting the geo buttons by parent, and only
 * then moves nodes, so the walk never runs over a tree whose order is changing. No state outlives
 * a call.
 */
#include "ContentShaper.h"

#include "Util/NumberText.h"

#include <cmath>
#include <cstring>
#include <limits>
#include <map>
#include <numbers>

namespace Tavlo::Service::ContentShaper {

namespace {
constexpr double EarthRadiusKm = 6371.0088;
constexpr char GeoListButton[] = "GeoListButton";
constexpr char CouponListButton[] = "CouponListButton";
constexpr char DistanceAttribute[] = "distance";
constexpr char UsedAttribute[] = "used";

double Radians(double deg)
{
    return deg * std::numbers::pi / 180.0;
}

// Gives an id only for a finite whole number from 1 to 9e15; 0, 12.5 and NaN give none. The upper
// bound lies below 2^53 (about 9.007e15), so the double still holds each whole number exactly and
// the cast loses nothing.
std::optional<qint64> WholeId(const char* text)
{
    const double d = Util::NumberText::Parse(text);
    if (!std::isfinite(d) || d != std::floor(d) || d < 1 || d > 9e15) return std::nullopt;
    return qint64(d);
}
} // namespace

// Worked example: two points one degree of latitude apart on the same meridian give h =
// sin²(0.5°), so the result is 2 * 6371.0088 * 0.5° in radians, about 111.2 km.
double DistanceKm(GeoPoint a, GeoPoint b)
{
    const double dLat = Radians(b.lat - a.lat);
    const double dLon = Radians(b.lon - a.lon);
    const double h = std::sin(dLat / 2) * std::sin(dLat / 2) + std::cos(Radians(a.lat)) *
                                                                   std::cos(Radians(b.lat)) *
                                                                   std::sin(dLon / 2) * std::sin(dLon / 2);
    // Rounding can lift the root slightly above 1 for points on opposite sides of the globe, and
    // asin would then return NaN; the cap prevents this.
    return 2 * EarthRadiusKm * std::asin(std::min(1.0, std::sqrt(h)));
}

std::optional<GeoPoint> DevicePosition(const std::vector<Util::XmlElement>& parameters)
{
    // The first "GPS" element decides. If it lacks an attribute or is out of range the answer is
    // none, even when a valid one follows.
    for (const Util::XmlElement& p : parameters) {
        if (std::strcmp(p.NameUtf8(), "GPS") != 0) continue;
        const double lat = Util::NumberText::Parse(p.AttributeUtf8("lat"));
        const double lon = Util::NumberText::Parse(p.AttributeUtf8("long"));
        if (!p.HasAttribute("lat") || !p.HasAttribute("long") || !std::isfinite(lat) || !std::isfinite(lon) ||
            std::abs(lat) > 90 || std::abs(lon) > 180)
            return std::nullopt;
        return GeoPoint{lat, lon};
    }
    return std::nullopt;
}

void Shape(Util::XmlElement content, const ClientSnapshot& client, int languageId,
           const std::optional<GeoPoint>& device, const QSet<qint64>& usedCoupons)
{
    struct GeoList
    {
        pugi::xml_node parent;
        std::vector<std::pair<pugi::xml_node, double>> buttons; // in document order, with distance
    };
    struct Walker : pugi::xml_tree_walker
    {
        // Keyed by the parent's node pointer, so lists under different parents are sorted apart.
        // The order of the map itself has no effect on the result.
        std::map<const void*, GeoList> lists; // by parent
        const ClientSnapshot* client;
        int languageId;
        const std::optional<GeoPoint>* device;
        const QSet<qint64>* used;
        bool for_each(pugi::xml_node& n) override
        {
            if (n.type() != pugi::node_element) return true;
            if (std::strcmp(n.name(), GeoListButton) == 0) {
                // Without a position the content's own distance stands.
                if (!*device) return true;
                // Removed before the lookup, so a button whose target is no valid id or has no
                // place ends up without a distance instead of with a stale one.
                n.remove_attribute(DistanceAttribute);
                const auto target = WholeId(n.attribute("contentId").value());
                std::optional<double> km;
                if (target)
                    if (const auto where = client->Location(languageId, *target))
                        km = DistanceKm(**device, *where);
                if (km) {
                    const QByteArray text = Util::NumberText::Format(*km).toLatin1();
                    n.append_attribute(DistanceAttribute).set_value(text.constData());
                }
                GeoList& list = lists[n.parent().internal_object()];
                list.parent = n.parent();
                // Infinity stands for an unknown distance and sorts behind any real one; it is
                // never written to the attribute.
                list.buttons.push_back({n, km.value_or(std::numeric_limits<double>::infinity())});
            } else if (std::strcmp(n.name(), CouponListButton) == 0) {
                // Whether a coupon is used is this device's business; a stored flag means nothing.
                n.remove_attribute(UsedAttribute);
                const auto coupon = WholeId(n.attribute("contentId").value());
                if (coupon && used->contains(*coupon)) n.append_attribute(UsedAttribute).set_value("true");
            }
            return true;
        }
    } walker;
    walker.client = &client;
    walker.languageId = languageId;
    walker.device = &device;
    walker.used = &usedCoupons;
    content.Node().traverse(walker);
    // Each list nearest first, in the places its buttons held (a target without a place last).
    for (auto& [key, list] : walker.lists) {
        // An empty text node marks the slot of each button before anything moves, so other
        // siblings keep their places. With A (5 km), a label and B (2 km), B moves to the first
        // slot and A to the second: B, label, A.
        std::vector<pugi::xml_node> places;
        for (const auto& b : list.buttons)
            places.push_back(list.parent.insert_child_before(pugi::node_pcdata, b.first));
        // Stable, so equal distances, and the buttons without one, keep their document order.
        std::stable_sort(list.buttons.begin(), list.buttons.end(),
                         [](const auto& a, const auto& b) { return a.second < b.second; });
        for (size_t i = 0; i < places.size(); ++i) {
            list.parent.insert_move_before(list.buttons[i].first, places[i]);
            list.parent.remove_child(places[i]);
        }
    }
}

} // namespace Tavlo::Service::ContentShaper
