/*
 * Sends trace lines to a logging category and to an optional sink, passing them through Redact
 * first. Write returns early when neither wants the line; otherwise both get the same redacted
 * text. Redact runs MaskSubmissions, then RedactPositions, and then makes two passes over
 * key/value attribute pairs. The sink and the category's switch are process-wide state, changed
 * through SetSink and SetEnabled.
 */
#include "Trace.h"

#include <QRegularExpression>

Q_LOGGING_CATEGORY(lcTavloTrace, "tavlo.trace", QtWarningMsg)

namespace Tavlo::Util::Trace {

static std::function<void(const QString&)>& sink()
{
    // A local static is built on first use, so SetSink works even from another file's static
    // initialiser.
    static std::function<void(const QString&)> s;
    return s;
}

void SetSink(std::function<void(const QString&)> s) { sink() = std::move(s); }

bool Enabled() { return lcTavloTrace().isDebugEnabled(); }

bool Wanted() { return Enabled() || bool(sink()); }

// The category accessor returns a const reference, hence the cast. Only the debug level is
// switched.
void SetEnabled(bool on) { const_cast<QLoggingCategory&>(lcTavloTrace()).setEnabled(QtDebugMsg, on); }

void Write(const QString& line)
{
    const bool on = Enabled();
    if (!on && !sink())
        return;
    const QString safe = Redact(line);
    if (sink())
        sink()(safe);
    if (on)
        qCDebug(lcTavloTrace).noquote() << safe;
}

bool IsSecretKey(QStringView key)
{
    // The comparison is case-sensitive and matches anywhere in the name: "ApiKey" and "KeyFile"
    // count, "apikey" does not.
    return key.contains(u"Secret") || key.contains(u"Password") || key.contains(u"Key");
}

// What a guest typed into a form (names, addresses, answers) is masked in a submission record:
// every text and attribute value inside it becomes "***"; the element names stay, so the trace
// still tells what was sent.
static QString MaskSubmissions(const QString& text)
{
    static const QLatin1StringView open("<AppClientDataPostRequest");
    static const QLatin1StringView close("</AppClientDataPostRequest>");
    if (!text.contains(open)) return text;
    static const QRegularExpression value(QStringLiteral(R"((=\s*)(["'])(.*?)\2)"),
                                          QRegularExpression::DotMatchesEverythingOption);
    static const QRegularExpression between(QStringLiteral(R"(>([^<]*[^<\s][^<]*)<)"));
    QString out;
    qsizetype last = 0;
    for (qsizetype start = text.indexOf(open); start >= 0; start = text.indexOf(open, last)) {
        const qsizetype headEnd = text.indexOf(u'>', start);
        if (headEnd < 0) break;
        // A self-closing record ends with its own tag and has no content. Otherwise the end lies
        // behind the closing tag, or at the end of the text when that tag is missing, so a record
        // cut short is masked to its end.
        qsizetype end = text.at(headEnd - 1) == u'/' ? headEnd + 1 : text.indexOf(close, headEnd);
        end = end < 0 ? text.size() : (text.at(headEnd - 1) == u'/' ? end : end + close.size());
        out += QStringView(text).mid(last, headEnd + 1 - last);
        QString inner = text.mid(headEnd + 1, end - headEnd - 1);
        // Attribute values go first: one of them may contain ">", which the second pattern would
        // take for the end of a tag.
        inner.replace(value, QStringLiteral("\\1\\2***\\2"));
        inner.replace(between, QStringLiteral(">***<"));
        out += inner;
        last = end;
    }
    out += QStringView(text).mid(last);
    return out;
}

namespace {
// A device's position and the distances worked out from it say where the user is.
QString RedactPositions(const QString& text)
{
    if (!text.contains(u"<GPS") && !text.contains(u"distance=")) return text;
    static const QRegularExpression gps(QStringLiteral(R"(<GPS\b[^>]*>)"));
    static const QRegularExpression coordinate(QStringLiteral(R"(\b(lat|long)\s*=\s*(["'])[^"']*\2)"));
    static const QRegularExpression distance(QStringLiteral(R"(\bdistance\s*=\s*(["'])[^"']*\1)"));
    QString out = text;
    qsizetype from = 0;
    for (auto m = gps.match(out, from); m.hasMatch(); m = gps.match(out, from)) {
        QString tag = m.captured(0);
        tag.replace(coordinate, QStringLiteral("\\1=\\2***\\2"));
        out.replace(m.capturedStart(0), m.capturedLength(0), tag);
        // A masked tag still matches the pattern, so the search must resume behind it or the loop
        // would not end. The new length counts, since masking can shorten or lengthen the tag.
        from = m.capturedStart(0) + tag.size();
    }
    out.replace(distance, QStringLiteral("distance=\\1***\\1"));
    return out;
}
} // namespace

QString Redact(const QString& input)
{
    const QString text = RedactPositions(MaskSubmissions(input));
    // These words must stay the same as those in IsSecretKey, or pairs with a new kind of secret
    // key would leave here unmasked.
    if (!text.contains(u"Secret") && !text.contains(u"Password") && !text.contains(u"Key"))
        return text;
    // key="K" ... value="V" and value="V" ... key="K" inside one tag.
    static const QRegularExpression keyFirst(
        QStringLiteral(R"((\bkey\s*=\s*(["'])([^"']*)\2[^<>]*?\bvalue\s*=\s*)(["'])([^"']*)\4)"));
    static const QRegularExpression valueFirst(
        QStringLiteral(R"((\bvalue\s*=\s*)(["'])([^"']*)\2([^<>]*?\bkey\s*=\s*(["'])([^"']*)\5))"));
    QString out;
    out.reserve(text.size());
    qsizetype last = 0;
    auto it = keyFirst.globalMatch(text);
    while (it.hasNext()) {
        auto m = it.next();
        if (!IsSecretKey(m.capturedView(3)))
            continue;
        // Group 3 is the key's name and group 5 the value. Copying up to the value and resuming
        // behind it keeps the quotes; key="ApiKey" value="abc" becomes key="ApiKey" value="***".
        out += QStringView(text).mid(last, m.capturedStart(5) - last);
        out += u"***";
        last = m.capturedEnd(5);
    }
    out += QStringView(text).mid(last);
    QString out2;
    last = 0;
    // This pass reads the first pass's result, so its offsets refer to out, not to text.
    it = valueFirst.globalMatch(out);
    while (it.hasNext()) {
        auto m = it.next();
        if (!IsSecretKey(m.capturedView(6)))
            continue;
        out2 += QStringView(out).mid(last, m.capturedStart(3) - last);
        out2 += u"***";
        last = m.capturedEnd(3);
    }
    out2 += QStringView(out).mid(last);
    return out2;
}

} // namespace Tavlo::Util::Trace
