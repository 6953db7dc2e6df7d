#pragma once
// ClientFolderCheck: every rule a client folder must meet before it is imported. `tavlo-service
// import` runs it before it reads anything into the database and `tavlo-service check` runs it
// alone (demo/tools/check.py calls the latter), so both refuse the same folders with the same words.
//
// The rules: client.json has what the importer reads; pictures and media items are named by their
// id and can be decoded; every content's "contentId" is its file name; the start content exists in
// the default language; every button's target and every parentId exists (a content missing in one
// language falls back to the default one); element and attribute names are the ones the app reads,
// in the right letter case, with values it can read (flags, image references and crops, dates,
// degrees, text-layout markup); the strings and settings are well-formed pairs with values the app
// can use; background music is long enough to start; every {PagesURL} link names a page; no file
// read is a symbolic link or lies below one, or resolves outside the folder.
//
// Each problem reads "file: message", and inside XML or JSON "file:line:column: message".
#include <QByteArray>
#include <QFileInfo>
#include <QString>
#include <QStringList>
#include <stdexcept>

namespace Tavlo::Service {

// The problems of a folder, thrown by the importer; what() holds one problem per line. warnings:
// what the check found besides, said apart from the problems.
class FolderFaults : public std::runtime_error
{
public:
    explicit FolderFaults(const QStringList& problems, const QStringList& warnings = {});
    QStringList problems, warnings;
};

class ClientFolderCheck
{
public:
    // Files larger than these are refused: every answer that sends one is held in memory.
    static constexpr qint64 MaxMediaBytes = 32 * 1024 * 1024;   // images/ and media/
    static constexpr qint64 MaxFeedFileBytes = 4 * 1024 * 1024; // feeds/, as for a fetched feed
    // Every problem of the folder, in a stable order; empty when it may be imported. warnings gets
    // what the app reads but shows otherwise than meant ("file:line:column: warning: message"):
    // a Text whose link is hidden by its header or text, a title image of several pictures on a
    // content with a parent, a long Text before a last control that stops scrolling, a link the
    // app refuses to open. They do not stop an import.
    static QStringList Run(const QString& dir, QStringList* warnings = nullptr);
    // Empty when a picture (image/png, image/jpeg) or media item (audio/wav, audio/ogg,
    // audio/mpeg) can be decoded, else what is wrong with it.
    static QString MediaProblem(const QString& type, const QByteArray& data);

    // Empty when an entry below the client folder dir is the folder's own: neither it nor a folder
    // between it and dir is a symbolic link (to a file, a folder or nothing), and its canonical path
    // lies inside dir. Else the problem, "file: message", naming the link. Every reader of a client
    // folder asks this before it reads a file, so nothing from elsewhere on the machine is imported.
    static QString ForeignEntryProblem(const QString& dir, const QFileInfo& entry);

    // "line:column" of a byte offset in a text.
    static QString Position(const QByteArray& text, qsizetype offset);
};

} // namespace Tavlo::Service
