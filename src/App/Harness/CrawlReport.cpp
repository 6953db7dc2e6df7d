/*
 * Compares two crawl folders and writes the result as an HTML page into the newer one. Write reads
 * the site.json of both, gives their screens keys and looks up each new screen's key among the old
 * ones. A matched pair is compared in two ways: as lines of text drawn from the two descriptions,
 * and pixel by pixel. The helpers share no state; they return data or HTML fragments, while Write
 * keeps the counts and joins the fragments. Titles, difference lines and findings pass through
 * Escape on their way into the page.
 */
#include "CrawlReport.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QHash>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPainter>
#include <QStringList>
#include <QUrl>
#include <algorithm>
#include <cstdlib>

namespace Tavlo::App::CrawlReport {

namespace {

// The entry is the screen's object as site.json holds it, so the picture names in it are relative
// to the folder it was read from.
struct Screen
{
    QString key; // content id and path, and the how-manieth time it was reached so
    QJsonObject entry;
};

// On failure it returns false with the reason in error and leaves site untouched.
bool ReadSite(const QDir& dir, QJsonObject* site, QString* error)
{
    QFile file(dir.filePath(QStringLiteral("site.json")));
    if (!file.open(QIODevice::ReadOnly)) {
        *error = QStringLiteral("Cannot read ") + file.fileName();
        return false;
    }
    QJsonParseError parse;
    const QJsonDocument document = QJsonDocument::fromJson(file.readAll(), &parse);
    // A document that failed to parse is null and so no object either; this one test covers both
    // that and a top level of another kind.
    if (!document.isObject()) {
        *error = file.fileName() + QStringLiteral(": ") + parse.errorString();
        return false;
    }
    *site = document.object();
    return true;
}

// The path ends with the screen's own id. Content 12 reached from 5 gets the key "12@5/12"; a
// second screen with the same id and path gets "12@5/12#2". The order in site.json therefore
// decides which repeats are paired.
QList<Screen> ScreensOf(const QJsonObject& site)
{
    QList<Screen> screens;
    QHash<QString, int> seen;
    for (const QJsonValue& value : site.value(u"screens").toArray()) {
        const QJsonObject entry = value.toObject();
        QStringList path;
        // Seventeen significant digits keep different doubles apart and whole ids readable: at the
        // default of six, 1234567 would become 1.23457e+06.
        for (const QJsonValue& id : entry.value(u"path").toArray())
            path << QString::number(id.toDouble(), 'g', 17);
        const QString base =
            QString::number(entry.value(u"contentId").toDouble(), 'g', 17) + u'@' + path.join(u'/');
        // A base not seen before starts at 0, so the first screen keeps the plain key and the
        // second, with n at 1, gets the suffix #2.
        const int n = seen[base]++;
        screens.append({n == 0 ? base : base + u'#' + QString::number(n + 1), entry});
    }
    return screens;
}

// A picture's address without the service's host, which differs between runs.
QString Address(const QString& url)
{
    // Only an address with a host is shortened, to its path and query, such as "/img/a.png?w=240".
    // Relative and host-less ones come back unchanged.
    const QUrl u(url);
    return u.isValid() && !u.host().isEmpty() ? u.path() + (u.hasQuery() ? u'?' + u.query() : QString())
                                              : url;
}

// Gives one comparable text for a list of pictures, such as "/img/a.png at 10,20 300x200", joined
// in list order; an empty list gives an empty string.
QString Pictures(const QJsonArray& images)
{
    QStringList parts;
    for (const QJsonValue& value : images) {
        const QJsonObject image = value.toObject();
        QString part = Address(image.value(u"url").toString());
        const QJsonArray rect = image.value(u"pixelRect").toArray();
        // The crawl records a rectangle only for a control that has a bitmap; without one the
        // address stands alone. Rounding absorbs small layout fractions: 10.2 and 10.4 both read
        // 10, though 10.4 and 10.6 still differ.
        if (rect.size() == 4)
            part += QStringLiteral(" at %1,%2 %3x%4")
                        .arg(qRound(rect[0].toDouble()))
                        .arg(qRound(rect[1].toDouble()))
                        .arg(qRound(rect[2].toDouble()))
                        .arg(qRound(rect[3].toDouble()));
        parts << part;
    }
    return parts.join(QStringLiteral(", "));
}

// What the description of a screen says, one line per fact, for the lines that differ.
QStringList Lines(const QJsonObject& screen)
{
    // What is not turned into a line here, such as a picture's opacity or the skipped elements,
    // cannot mark a screen as changed by itself; it shows only if the pixels differ too.
    QStringList lines;
    lines << QStringLiteral("title: ") + screen.value(u"title").toString();
    lines << QStringLiteral("title bar: ") + screen.value(u"titleBarState").toString();
    const QString titlePictures = Pictures(screen.value(u"titleBarImages").toArray());
    if (!titlePictures.isEmpty()) lines << QStringLiteral("title bar picture: ") + titlePictures;
    for (const QJsonValue& value : screen.value(u"controls").toArray()) {
        const QJsonObject control = value.toObject();
        // The class name leads the text, name and picture lines, so a text that moves to a control
        // of another class counts as a change. Two controls of the same class are not told apart.
        const QString name = control.value(u"class").toString();
        lines << QStringLiteral("control: %1 (%2)").arg(name, control.value(u"state").toString());
        for (const QJsonValue& text : control.value(u"texts").toArray())
            lines << name + QStringLiteral(" text: ") + text.toString();
        for (const QJsonValue& text : control.value(u"names").toArray())
            lines << name + QStringLiteral(" name: ") + text.toString();
        const QString pictures = Pictures(control.value(u"images").toArray());
        if (!pictures.isEmpty()) lines << name + QStringLiteral(" picture: ") + pictures;
    }
    for (const QJsonValue& dialog : screen.value(u"dialogs").toArray())
        lines << QStringLiteral("box: ") + dialog.toString();
    return lines;
}

// The lines of a not in b, each as often as it is there more often.
QStringList Missing(const QStringList& a, QStringList b)
{
    // b is a copy that is used up: each match removes one line from it. With a = x, x, y and b = x
    // the result is x, y. Order plays no part, so lines that merely swap places give no
    // difference.
    QStringList missing;
    for (const QString& line : a)
        if (!b.removeOne(line)) missing << line;
    return missing;
}

// Prefers the whole-screen picture to the one of the device's size. Both sides of a comparison get
// the same pixel format here, which MarkChanges relies on; a file that cannot be loaded gives a
// null image of size 0 by 0.
QImage Picture(const QDir& dir, const QJsonObject& screen)
{
    QString file = screen.value(u"fullFile").toString();
    if (file.isEmpty()) file = screen.value(u"file").toString();
    return QImage(dir.filePath(file)).convertToFormat(QImage::Format_RGB32);
}

// The new picture with the pixels that differ from the old one tinted; how many differ.
qint64 MarkChanges(const QImage& before, const QImage& after, QImage* marked)
{
    // The canvas covers both pictures, and area that only one of them has counts as changed:
    // 400x800 against 400x900 gives at least 40000 changed pixels.
    const int w = std::max(before.width(), after.width()), h = std::max(before.height(), after.height());
    *marked = QImage(w, h, QImage::Format_RGB32);
    // A new QImage has undefined contents; the fill gives a known colour to the area the new
    // picture does not reach.
    marked->fill(Qt::white);
    {
        // The inner scope ends the painter before the loop below writes to the same image through
        // scanLine.
        QPainter painter(marked);
        painter.drawImage(0, 0, after);
    }
    qint64 changed = 0;
    for (int y = 0; y < h; ++y) {
        auto* line = reinterpret_cast<QRgb*>(marked->scanLine(y));
        for (int x = 0; x < w; ++x) {
            // Guards the pixel() calls, which are valid only for coordinates inside the image.
            const bool inBoth = before.rect().contains(x, y) && after.rect().contains(x, y);
            bool differs = !inBoth;
            if (inBoth) {
                const QRgb a = before.pixel(x, y), b = after.pixel(x, y);
                // One channel over the tolerance is enough, and the limit itself still passes:
                // with a tolerance of 16, 100 against 116 is equal and 100 against 117 differs.
                differs = std::abs(qRed(a) - qRed(b)) > kPixelTolerance ||
                          std::abs(qGreen(a) - qGreen(b)) > kPixelTolerance ||
                          std::abs(qBlue(a) - qBlue(b)) > kPixelTolerance;
            }
            if (!differs) continue;
            ++changed;
            // Mixes the new picture's pixel with magenta so that the content stays visible under
            // the tint: 90, 90, 90 becomes 200, 30, 115. The sums cannot exceed 255 after the
            // division.
            const QRgb p = line[x];
            line[x] = qRgb((qRed(p) + 255 * 2) / 3, qGreen(p) / 3, (qBlue(p) + 255) / 3);
        }
    }
    return changed;
}

// Double quotes are escaped as well, which Figure needs for the alt attribute.
QString Escape(const QString& text)
{
    return text.toHtmlEscaped();
}

// Encodes the picture in memory; a null image gives an empty string, so its figure is left without
// a source.
QString DataUri(const QImage& image)
{
    if (image.isNull()) return {};
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG", 89);
    return QStringLiteral("data:image/png;base64,") + QString::fromLatin1(bytes.toBase64());
}

// The source goes into the attribute as it is: callers pass Base64 data or a percent-encoded URL.
// Giving both values to one arg call keeps a %1 or %2 inside a value from being replaced.
QString Figure(const QString& caption, const QString& source)
{
    return QStringLiteral("<figure><img src=\"%1\" alt=\"%2\"><figcaption>%2</figcaption></figure>")
        .arg(source, Escape(caption));
}

// The kind in lower case becomes the CSS class, so it has to match one of the h2 rules in Style.
QString Heading(const QString& kind, const QJsonObject& screen)
{
    QStringList path;
    for (const QJsonValue& id : screen.value(u"path").toArray())
        path << QString::number(id.toDouble(), 'g', 17);
    return QStringLiteral("<h2 class=\"%1\">%2: %3 (content %4, path %5)</h2>")
        .arg(kind.toLower(), kind, Escape(screen.value(u"title").toString()),
             QString::number(screen.value(u"contentId").toDouble(), 'g', 17),
             path.join(QStringLiteral(" &rarr; ")));
}

// Lists the old lines before the new ones. When only pixels differ, both lists are empty and so is
// the resulting list element.
QString Differences(const QStringList& gone, const QStringList& come)
{
    QString html = QStringLiteral("<ul class=\"lines\">");
    for (const QString& line : gone)
        html += QStringLiteral("<li class=\"gone\">&minus; %1</li>").arg(Escape(line));
    for (const QString& line : come)
        html += QStringLiteral("<li class=\"come\">+ %1</li>").arg(Escape(line));
    return html + QStringLiteral("</ul>");
}

QString AccessibilityTable(const QJsonArray& findings)
{
    if (findings.isEmpty()) return QStringLiteral("<p>No findings.</p>");
    QString html = QStringLiteral(
        "<table><tr><th>Screen</th><th>Control</th><th>Check</th><th>Text</th><th>Finding</th></tr>");
    for (const QJsonValue& value : findings) {
        const QJsonObject f = value.toObject();
        // The index counts from 0 and is shown as "#0 ". The crawl writes -1 for a finding outside
        // the screen's controls, and a missing value is read the same way; then only the class is
        // shown.
        const int control = f.value(u"control").toInt(-1);
        html +=
            QStringLiteral("<tr><td>%1 (content %2)</td><td>%3%4</td><td>%5</td><td>%6</td><td>%7</td></tr>")
                .arg(Escape(f.value(u"file").toString()),
                     QString::number(f.value(u"contentId").toDouble(), 'g', 17),
                     control >= 0 ? QStringLiteral("#%1 ").arg(control) : QString(),
                     Escape(f.value(u"class").toString()), Escape(f.value(u"check").toString()),
                     Escape(f.value(u"text").toString()), Escape(f.value(u"detail").toString()));
    }
    return html + QStringLiteral("</table>");
}

// The class names here must agree with those the functions above and Write put into the markup.
// Figures are only displayed at 240 pixels; embedded pictures keep their full size.
const char* const Style = R"(
body { font-family: sans-serif; margin: 1.5em; color: #1f2933; }
h1 { font-size: 1.4em; } h2 { font-size: 1.1em; margin-top: 2em; }
h2.added { color: #0b6b2e; } h2.removed { color: #a3121f; } h2.changed { color: #8a4b00; }
.summary { font-size: 1.1em; font-weight: bold; padding: .5em; background: #eef1f5; }
.pictures { display: flex; gap: 1em; align-items: flex-start; flex-wrap: wrap; }
figure { margin: 0; } figure img { width: 240px; border: 1px solid #9aa5b1; }
figcaption { font-size: .85em; text-align: center; }
ul.lines { font-family: monospace; list-style: none; padding-left: 0; }
li.gone { color: #a3121f; } li.come { color: #0b6b2e; }
table { border-collapse: collapse; } td, th { border: 1px solid #cbd2d9; padding: .25em .5em; text-align: left; }
)";

} // namespace

QString Summary::Line() const
{
    // An error replaces the counts, which may be incomplete or zero by then.
    if (!error.isEmpty()) return error;
    return QStringLiteral("%1 added, %2 removed, %3 changed, %4 unchanged; %5 accessibility findings")
        .arg(added)
        .arg(removed)
        .arg(changed)
        .arg(unchanged)
        .arg(findings);
}

Summary Write(const QString& newDir, const QString& oldDir)
{
    Summary summary;
    const QDir now(newDir), before(oldDir);
    QJsonObject newSite, oldSite;
    // The first failure ends the evaluation, so error names one file, the counts stay zero and no
    // report is written.
    if (!ReadSite(before, &oldSite, &summary.error) || !ReadSite(now, &newSite, &summary.error))
        return summary;
    const QList<Screen> newScreens = ScreensOf(newSite), oldScreens = ScreensOf(oldSite);
    // The lists keep the crawl order for the report and the hashes serve the lookups. ScreensOf
    // makes keys unique within a crawl, so no insert overwrites another.
    QHash<QString, QJsonObject> oldByKey, newByKey;
    for (const Screen& s : oldScreens)
        oldByKey.insert(s.key, s.entry);
    for (const Screen& s : newScreens)
        newByKey.insert(s.key, s.entry);

    // Collected apart from the page because the summary line stands above it and its counts are
    // final only after both loops.
    QString body;
    for (const Screen& s : newScreens) {
        if (!oldByKey.contains(s.key)) {
            ++summary.added;
            body += Heading(QStringLiteral("Added"), s.entry) + QStringLiteral("<div class=\"pictures\">") +
                    Figure(QStringLiteral("new"),
                           QUrl(s.entry.value(u"file").toString()).toString(QUrl::FullyEncoded)) +
                    QStringLiteral("</div>");
            continue;
        }
        const QJsonObject old = oldByKey.value(s.key);
        const QStringList oldLines = Lines(old), newLines = Lines(s.entry);
        // The same comparison run both ways: lines only the old screen has, then lines only the
        // new one has.
        const QStringList gone = Missing(oldLines, newLines), come = Missing(newLines, oldLines);
        const QImage oldPicture = Picture(before, old), newPicture = Picture(now, s.entry);
        QImage marked;
        const qint64 pixels = MarkChanges(oldPicture, newPicture, &marked);
        // A single pixel over the tolerance makes a screen changed. Unchanged screens are counted
        // but get no section.
        if (gone.isEmpty() && come.isEmpty() && pixels == 0) {
            ++summary.unchanged;
            continue;
        }
        ++summary.changed;
        body += Heading(QStringLiteral("Changed"), s.entry) +
                QStringLiteral("<p>%1 pixels differ.</p>").arg(pixels) +
                QStringLiteral("<div class=\"pictures\">") +
                Figure(QStringLiteral("before"), DataUri(oldPicture)) +
                Figure(QStringLiteral("after"), DataUri(newPicture)) +
                Figure(QStringLiteral("changed pixels"), DataUri(marked)) + QStringLiteral("</div>") +
                Differences(gone, come);
    }
    // The loop above walks only the new screens, so those that exist only in the old crawl need
    // this second pass.
    for (const Screen& s : oldScreens) {
        if (newByKey.contains(s.key)) continue;
        ++summary.removed;
        body += Heading(QStringLiteral("Removed"), s.entry) + QStringLiteral("<div class=\"pictures\">") +
                Figure(QStringLiteral("before"), DataUri(Picture(before, s.entry))) +
                QStringLiteral("</div>");
    }
    // Findings come from the new crawl alone and are not compared with the old ones.
    const QJsonArray findings = newSite.value(u"accessibility").toArray();
    summary.findings = int(findings.size());

    // Each arg call applies to its own short literal before the pieces are joined, so percent
    // signs in the body, as in encoded URLs, are never taken for placeholders.
    const QString html =
        QStringLiteral(
            "<!DOCTYPE html>\n<html><head><meta charset=\"utf-8\"><title>Crawl report</title><style>") +
        QLatin1String(Style) + QStringLiteral("</style></head><body><h1>Crawl report</h1>") +
        QStringLiteral("<p>%1 compared with %2</p>")
            .arg(Escape(now.absolutePath()), Escape(before.absolutePath())) +
        QStringLiteral("<p class=\"summary\">%1</p>").arg(Escape(summary.Line())) + body +
        QStringLiteral("<h2>Accessibility</h2>") + AccessibilityTable(findings) +
        QStringLiteral("</body></html>\n");
    // A failure here sets error although the counts are already filled in, so callers have to test
    // error before they use the counts, as Crawler::Finish does.
    QFile file(now.filePath(QStringLiteral("report.html")));
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(html.toUtf8()) < 0)
        summary.error = QStringLiteral("Cannot write ") + file.fileName();
    return summary;
}

} // namespace Tavlo::App::CrawlReport
