/*
 * Describes, as constant tables, the elements of a content with their attributes, children and tap
 * names, and the app's settings with their defaults. The small arrays come first because the rows
 * of Table refer to them. The public functions hand out views of this data or pointers into it,
 * which callers must not free. Exact lookups go through Named; for a name without a row, a caller
 * can pass the known names to Nearest, which ranks them with Distance.
 */
#include "Vocabulary.h"

#include <algorithm>
#include <array>
#include <vector>

namespace Tavlo::ServiceAccess::Vocabulary {

namespace {

using A = Attribute;

// These belong to the content as a whole, not to a row of Table, and are reached through
// ContentAttributes. In each entry, true marks a required attribute, and the last text says what
// holds when it is absent.
constexpr A Content[] = {
    {"contentId", true, "content id (the file name)", ""},
    {"title", true, "text", ""},
    {"parentId", false, "content id", "none: the content is a main menu"},
    {"icon", false, "image", ""},
    {"image", false, "images separated by ;", ""},
    {"animationInterval", false, "milliseconds", ""},
    {"showFacebook", false, "flag", "false"},
    {"showTwitter", false, "flag", "false"},
    {"showEmail", false, "flag", "false"},
};
// Stands apart from the other arrays: no row of Table lists it, so FindAttribute over a row's
// attributes does not find it. Code that checks attribute names has to consult ActiveAttribute as
// well.
constexpr A Active{"active", false, "flag (exactly \"false\" leaves it out)", "true"};

// One array cannot be spliced into another's initialiser, so a macro repeats the shared
// attributes; one added here reaches all four button arrays below that use it. The required flag
// cannot express a condition, so the kind text of contentId carries the nonav exception.
#define TAVLO_BUTTON                                                                                         \
    {"contentId", true, "content id (unless nonav)", ""}, {"label", false, "text", ""},                      \
        {"icon", false, "image", ""}, {"iconURL", false, "address", ""}, {"nonav", false, "flag", "false"},  \
    {                                                                                                        \
        "paramKeys", false, "text", ""                                                                       \
    }
constexpr A MenuButton[] = {TAVLO_BUTTON};
constexpr A TextMenuButton[] = {TAVLO_BUTTON, {"text", false, "text", ""}, {"info", false, "text", ""}};
constexpr A LinkButton[] = {
    TAVLO_BUTTON, {"text", false, "text", ""}, {"info", false, "text", ""}, {"url", false, "address", ""}};
constexpr A CouponListButton[] = {
    TAVLO_BUTTON, {"text", false, "text", ""}, {"info", false, "text", ""}, {"used", false, "flag", "false"}};
#undef TAVLO_BUTTON
constexpr A GeoListButton[] = {{"contentId", true, "content id", ""},
                               {"label", false, "text", ""},
                               {"icon", false, "image", ""},
                               {"distance", false, "number", ""}};
// Either date is enough, but a flag speaks for one attribute only. Both are therefore marked as
// not required, and a check that at least one is present has to be made separately.
constexpr A CouponDetail[] = {{"from", false, "date YYYY-MM-DD (from or to wanted)", ""},
                              {"to", false, "date YYYY-MM-DD (from or to wanted)", ""}};
constexpr A Text[] = {{"header", false, "text", ""},
                      {"isTLF", false, "flag (text-layout markup)", "false"},
                      {"isHTML", false, "flag", "false"},
                      {"link", false, "address", ""}};
constexpr A Image[] = {{"id", false, "image (else the text is its address)", ""},
                       {"crop", false, "x,y,width,height", ""}};
constexpr A Quiz[] = {{"image", false, "image", ""},
                      {"introText", false, "text", ""},
                      {"introTextIsTLF", false, "flag", "false"}};
constexpr A Question[] = {{"text", false, "text", ""}, {"image", false, "image", ""}};
// Table has one row per name, whatever the parent. Answer occurs under both Question and
// Sweepstake, so this attribute is listed for both.
constexpr A Answer[] = {{"correct", false, "flag", "false"}};
constexpr A Weather[] = {
    {"name", false, "text", ""}, {"latitude", false, "degrees", ""}, {"longitude", false, "degrees", ""}};
constexpr A Rss[] = {{"feed", false, "address", ""}};
constexpr A Location[] = {{"lat", true, "degrees", ""}, {"long", true, "degrees", ""}};

// Each name in these child lists has a row of its own in Table. Keep it so when adding one, or
// FindElement returns nullptr for a child that its parent lists.
constexpr const char* ContactParts[] = {"Address",      "PhoneNumber", "Fax",
                                        "EmailAddress", "WebsiteUrl",  "Text"};
constexpr const char* Images[] = {"Image"};
constexpr const char* WebParts[] = {"URL"};
constexpr const char* QuizParts[] = {"Question", "Image"};
constexpr const char* Answers[] = {"Answer"};
constexpr const char* SweepstakeParts[] = {"InputTitle",  "InputText",  "Terms",
                                           "FinishTitle", "FinishText", "Answer"};
constexpr const char* WeatherParts[] = {"City", "Current", "Forecast"};
constexpr const char* CityParts[] = {"Name"};
constexpr const char* CurrentParts[] = {"DayOfWeek", "Date",      "Temp",          "Condition",
                                        "Humidity",  "WindSpeed", "WindDirection", "Icon"};
constexpr const char* ForecastParts[] = {"DayOfWeek", "Date", "TempLow", "TempHigh", "Condition", "Icon"};
constexpr const char* RssParts[] = {"RSSNews"};
constexpr const char* NewsParts[] = {"Title", "Image", "Description", "Link"};
constexpr const char* Locations[] = {"Location"};

constexpr const char* ShareTaps[] = {"btnEmail", "btnFacebook", "btnTwitter"};
constexpr const char* CouponTaps[] = {"btnValidate", "btnValidateUsed"};
constexpr const char* MapTaps[] = {"btnJumpToMe", "btnJumpToTarget", "btnMapStyle", "btnZoomIn",
                                   "btnZoomOut"};
constexpr const char* NewsletterTaps[] = {"btnSignIn", "btnSignOut", "txtEmail"};
constexpr const char* QuizTaps[] = {"btnNext", "chkAnswer1", "chkAnswer2", "chkAnswer3", "chkAnswer4"};
constexpr const char* SweepstakeTaps[] = {"btnAcceptTerms", "btnDenyTerms", "btnSend",      "txtAnswer",
                                          "txtCity",        "txtEmail",     "txtFirstName", "txtLastName",
                                          "txtStreet",      "txtZIP"};
constexpr const char* TwitterTaps[] = {"btnCode"};
// The desktop app's web screen adds its browser buttons.
constexpr const char* WebTaps[] = {"btnBack", "btnBrowser", "btnForth", "btnRetry", "txtInfo"};

// name, control, leaf, any children, targets, attributes, children, summary, tap names
const Element Table[] = {
    {"CommunFeat",
     true,
     false,
     true,
     false,
     {},
     {},
     "the share bar, placed after the controls when a content shares",
     ShareTaps},
    {"Contact", true, false, false, false, {}, ContactParts, "address, phone, fax, mail and website"},
    {"CouponDetail", true, false, false, false, CouponDetail, {}, "a coupon with its validity"},
    {"CouponListButton", true, false, false, true, CouponListButton, {}, "a coupon in a list", CouponTaps},
    {"EmailAddress", true, true, false, false, {}, {}, "a mail address to write to"},
    {"Facebook", true, false, true, false, {}, {}, "the social wall"},
    {"Gallery", true, false, false, false, {}, Images, "pictures to swipe through"},
    {"GeoListButton", true, false, false, true, GeoListButton, {}, "a place with its distance"},
    {"Image", true, true, false, false, Image, {}, "a picture"},
    {"LinkButton", true, false, false, false, LinkButton, {}, "a button that opens an address"},
    {"Map", true, false, false, false, {}, Locations, "a map of places", MapTaps},
    {"MapButton", true, false, true, false, {}, {}, "a button that shows its controls on a map"},
    {"MenuButton", true, false, false, true, MenuButton, {}, "a menu entry with an icon"},
    {"Newsletter", true, false, false, false, {}, {}, "the newsletter sign-up", NewsletterTaps},
    {"PhoneNumber", true, true, false, false, {}, {}, "a number to call"},
    {"Quiz", true, false, false, false, Quiz, QuizParts, "questions of four answers each", QuizTaps},
    {"RSS", true, false, false, false, Rss, RssParts, "news from a feed the service reads"},
    {"Sweepstake", true, false, false, false, {}, SweepstakeParts, "a sweepstake form", SweepstakeTaps},
    {"Text", true, true, false, false, Text, {}, "a text with an optional header"},
    {"TextMenuButton", true, false, false, true, TextMenuButton, {}, "a menu entry with text"},
    {"TitleBar", true, false, false, false, {}, {}, "the title bar"},
    {"Twitter", true, false, true, false, {}, {}, "the short-message wall", TwitterTaps},
    {"Weather", true, false, false, false, Weather, WeatherParts, "the forecast the service fills in"},
    {"WebcamGallery", true, false, false, false, {}, Images, "webcam pictures"},
    {"Web", true, false, false, false, {}, WebParts, "a web page", WebTaps},
    // Parts of controls.
    {"Address", false, true, false, false, {}, {}, ""},
    {"Answer", false, true, false, false, Answer, {}, ""},
    {"City", false, false, false, false, {}, CityParts, ""},
    {"Condition", false, true, false, false, {}, {}, ""},
    {"Current", false, false, false, false, {}, CurrentParts, ""},
    {"Date", false, true, false, false, {}, {}, ""},
    {"DayOfWeek", false, true, false, false, {}, {}, ""},
    {"Description", false, true, false, false, {}, {}, ""},
    {"Fax", false, true, false, false, {}, {}, ""},
    {"FinishText", false, true, false, false, {}, {}, ""},
    {"FinishTitle", false, true, false, false, {}, {}, ""},
    {"Forecast", false, false, false, false, {}, ForecastParts, ""},
    {"Humidity", false, true, false, false, {}, {}, ""},
    {"Icon", false, true, false, false, {}, {}, ""},
    {"InputText", false, true, false, false, {}, {}, ""},
    {"InputTitle", false, true, false, false, {}, {}, ""},
    {"Link", false, true, false, false, {}, {}, ""},
    {"Location", false, false, false, false, Location, {}, ""},
    {"Name", false, true, false, false, {}, {}, ""},
    {"Question", false, false, false, false, Question, Answers, ""},
    {"RSSNews", false, false, false, false, {}, NewsParts, ""},
    {"Temp", false, true, false, false, {}, {}, ""},
    {"TempHigh", false, true, false, false, {}, {}, ""},
    {"TempLow", false, true, false, false, {}, {}, ""},
    {"Terms", false, true, false, false, {}, {}, ""},
    {"Title", false, true, false, false, {}, {}, ""},
    {"URL", false, true, false, false, {}, {}, ""},
    {"WebsiteUrl", false, true, false, false, {}, {}, ""},
    {"WindDirection", false, true, false, false, {}, {}, ""},
    {"WindSpeed", false, true, false, false, {}, {}, ""},
};

// Defaults are written as text whatever the kind, such as "300" for seconds or "0x6B6663" for a
// colour, so whoever uses one has to convert it. A key must not occur twice, because a lookup
// stops at the first match.
const Setting SettingTable[] = {
    {"ContentCacheTime", "seconds", "300", "how long a shown content is kept before it is asked for again"},
    {"ViewBGColor", "colour", "0x6B6663", "the background of every screen"},
    {"TitleBGColor", "colour", "0x728BA9", "the title bar"},
    {"IconColor", "colour", "0xFFFFFF", "menu icons"},
    {"FontColor", "colour", "0xFFFFFF", "the text on screens"},
    {"TitleFontColor", "colour", "0xFFFFFF", "the title in the title bar"},
    {"TitleButtonBGColor", "colour", "0x3863E6", "the buttons of the title bar and of dialogs"},
    {"TitleButtonFontColor", "colour", "0xFFFFFF", "the text on those buttons"},
    {"FontFamily", "text", "Arial", "every text"},
    {"HeaderFontWeight", "text", "bold", "headers of texts"},
    {"ViewBGImage", "image", "", "a picture behind every screen"},
    {"IsMenuImageAnimationEnabled", "flag", "false", "the title pictures of the main menu take turns"},
    {"IsBackgroundMusicEnabled", "flag", "false", "background music plays"},
    {"BackgroundSoundId", "media id", "-1", "the background music (-1: none)"},
    {"IsContactMapEnabled", "flag", "false", "a map on contact screens"},
    {"IsRoutingEnabled", "flag", "false", "the route button on maps"},
    {"IsFacebookEnabled", "flag", "false", "sharing on the social wall"},
    {"IsTwitterEnabled", "flag", "false", "sharing as a short message"},
    {"IsEmailEnabled", "flag", "false", "sharing by mail"},
    {"IsNewsletterEnabled", "flag", "false", "the newsletter sign-up"},
    {"FacebookTitle", "text", "", "the title of a shared post"},
    {"FacebookWebsite", "address", "", "the address in a shared post"},
    {"FacebookIcon", "image", "", "the picture of a shared post"},
    {"FacebookAppID", "text", "", "the sign-in for sharing"},
    {"TwitterTitle", "text", "", "the start of a short message"},
    {"TwitterWebsite", "address", "", "the address in a short message"},
    {"TwitterAppName", "text", "", "the sign-in for short messages"},
    {"TwitterConsumerKey", "text", "", "the sign-in for short messages"},
    {"TwitterConsumerSecret", "text", "", "the sign-in for short messages"},
    {"EmailTitle", "text", "", "the subject of a shared mail"},
    {"EmailWebsite", "address", "", "the address in a shared mail"},
    {"NewsletterConfigSender", "text", "", "the sender of newsletter sign-ups"},
    {"NewsletterConfigServer", "text", "", "the mail server of newsletter sign-ups"},
    {"NewsletterConfigPort", "number", "25", "its port"},
    {"NewsletterConfigUser", "text", "", "its user"},
    {"NewsletterConfigPassword", "text", "", "its password"},
    {"BingKey", "text", "", "the map pictures (missing: the deployment's key)"},
    {"ImageServiceURL", "address", "", "where pictures are fetched (missing or \"auto\": the service's own)"},
    {"WebcamImageIds", "images separated by ,", "", "the pictures of webcam galleries, fetched anew"},
};

// Edit distance in half steps: inserting, deleting or replacing a letter costs 2, changing only
// its case costs 1. A single row is kept; after round i, row[j] is the cost of turning the first i
// letters of a into the first j of b. Example: for "ID" against "Id" the row starts as 0 2 4,
// becomes 2 0 2 after the first letter and 4 2 1 after the second, so the result is 1.
int Distance(const QString& a, const QString& b)
{
    // Letter case counts half a change: "contentID" is nearer "contentId" than "contentIn" is.
    std::vector<int> row(size_t(b.size()) + 1);
    for (qsizetype j = 0; j <= b.size(); ++j)
        row[size_t(j)] = int(j) * 2;
    for (qsizetype i = 1; i <= a.size(); ++i) {
        // Saved before row[0] is overwritten: it is the cost with one letter less on both sides,
        // on which the first replacement builds.
        int diagonal = row[0];
        row[0] = int(i) * 2;
        for (qsizetype j = 1; j <= b.size(); ++j) {
            const QChar x = a[i - 1], y = b[j - 1];
            const int change = x == y ? 0 : x.toLower() == y.toLower() ? 1 : 2;
            // The three choices are dropping a's letter (row[j] still holds the previous round),
            // adding b's letter (row[j - 1] is already from this round), and keeping or replacing.
            // This works only while j runs upwards.
            const int next = std::min({row[size_t(j)] + 2, row[size_t(j) - 1] + 2, diagonal + change});
            // The old row[j] is the diagonal of the next column, so it has to be taken before next
            // replaces it.
            diagonal = row[size_t(j)];
            row[size_t(j)] = next;
        }
    }
    return row[size_t(b.size())];
}

// The row whose name (or key) is name.
template <typename Row>
const Row* Named(std::span<const Row> rows, QStringView name, const char* const Row::*field)
{
    // An exact, case-sensitive scan in which the first match wins. The row is taken by reference
    // because its address is returned; a copy would leave the caller with a dangling pointer. The
    // member pointer lets one scan serve both name and key.
    for (const Row& row : rows)
        if (name == QLatin1String(row.*field)) return &row;
    return nullptr;
}

} // namespace

std::span<const Attribute> ContentAttributes()
{
    return Content;
}

const Attribute& ActiveAttribute()
{
    return Active;
}

std::span<const Element> Elements()
{
    return Table;
}

// Returns nullptr when no row matches, and letter case counts: "rss" does not find "RSS". Nearest
// would accept that pair, since three case differences cost 3 against a limit of 4.
const Element* FindElement(QStringView name)
{
    return Named(std::span<const Element>(Table), name, &Element::name);
}

// Searches just the list it is given, since a name can differ between elements: "image" is a list
// of images in Content but one image in Quiz. The result points into the caller's list.
const Attribute* FindAttribute(std::span<const Attribute> attributes, QStringView name)
{
    return Named(attributes, name, &Attribute::name);
}

std::span<const Setting> Settings()
{
    return SettingTable;
}

// Gives nullptr for an unknown key. This is the way to tell such a key from a known one with an
// empty default, which SettingDefault answers alike.
const Setting* FindSetting(QStringView key)
{
    return Named(std::span<const Setting>(SettingTable), key, &Setting::key);
}

QString SettingDefault(QStringView key)
{
    const Setting* s = FindSetting(key);
    // The pointer is tested first, then the first character of the default, so defaultValue must
    // not be null in any row. An unknown key and an empty default both give a null QString, while
    // "NewsletterConfigPort" gives "25".
    return s && *s->defaultValue ? QString::fromUtf8(s->defaultValue) : QString();
}

// Returns the candidate with the fewest changes, in its own spelling, or a null QString when the
// list is empty or even the best one is too far away.
QString Nearest(const QString& name, const QStringList& candidates)
{
    QString best;
    int bestDistance = 0;
    for (const QString& c : candidates) {
        const int d = Distance(name, c);
        // While best is empty, bestDistance has no meaning yet, so the first candidate is taken
        // whatever its distance. The strict comparison keeps the earlier of two equally near
        // candidates, so list order decides ties.
        if (best.isEmpty() || d < bestDistance) {
            best = c;
            bestDistance = d;
        }
    }
    // Up to two changes, or a third of the name for long ones (in half steps).
    const int limit = 2 * std::max<int>(2, int(name.size()) / 3);
    // Example: "titel" has 5 letters and 5 / 3 = 1, so the limit is 2 * 2 = 4; "title" lies at 4
    // and is returned. The limit stays 4 up to 8 letters and rises to 6 at 9.
    return !best.isEmpty() && bestDistance <= limit ? best : QString();
}

} // namespace Tavlo::ServiceAccess::Vocabulary
