#pragma once
// ClientFolderReference: what a client folder may hold, written from the app's own tables (the
// content vocabulary, the settings, the string keys with their built-in texts), and a small starting
// folder made from the same tables. `tavlo-service reference` prints the first, `tavlo-service new`
// writes the second.
#include <QString>

namespace Tavlo::Service {

class ClientFolderReference
{
public:
    // The reference as Markdown.
    static QString Markdown();
    // Writes a starting folder for client appId into dir (which must not exist or be empty): two
    // languages, German by default, a main menu with one entry leading to a second content, every
    // setting that has a default with it, and the string tables with the app's built-in texts.
    // Throws std::runtime_error when it cannot.
    static void WriteStarter(const QString& dir, int appId);
};

} // namespace Tavlo::Service
