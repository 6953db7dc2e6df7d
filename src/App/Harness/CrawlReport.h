#pragma once
// CrawlReport: what changed between two crawls of a client. Screens are matched by content id and
// path from the start (a screen reached twice the same way, such as two pages of one screen, by
// the order it was reached in); a screen is changed when its controls, their states, texts or
// accessible names, or the pixels of its whole picture differ. The report is one HTML file in the
// new crawl's folder, its pictures inside it, that any browser opens without a server.
#include <QString>

namespace Tavlo::App::CrawlReport {

struct Summary
{
    int added = 0;
    int removed = 0;
    int changed = 0;
    int unchanged = 0;
    int findings = 0; // of the accessibility check in the new crawl
    QString error;    // set when the report could not be made
    bool Differs() const { return added + removed + changed > 0; }
    QString Line() const;
};

// Compares the crawl in newDir with the one in oldDir and writes newDir/report.html.
Summary Write(const QString& newDir, const QString& oldDir);

// Pixels whose colour differs by more than this in a channel count as changed (the encoder and
// the text renderer leave smaller traces).
constexpr int kPixelTolerance = 16;

} // namespace Tavlo::App::CrawlReport
